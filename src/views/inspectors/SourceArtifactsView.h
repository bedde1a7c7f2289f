#pragma once

#include "models/SourceArtifact.h"

#include <QList>
#include <QString>
#include "views/widgets/DeferredRefresh.h"

#include <QWidget>

#include <optional>
#include <utility>

class ContentUnavailableView;
class ImportProvenanceBox;
class QScrollArea;
class QVBoxLayout;
class ReviewController;
class ShownTranscriptController;
class WorkspacePlatformPort;
class SourceArtifactCard;

// The Supporting Files inspector: the caption, chat and text files found beside the recording.
//
// It changes nothing: it shows the open transcript's snapshots, highlights the one the view model selected,
// and hands a file to the desktop. The cards are made afresh, and their files judged again, when the
// snapshots change and each time the inspector is shown again; never while it is hidden.
class SourceArtifactsView final : public QWidget {
    Q_OBJECT

public:
    explicit SourceArtifactsView(ShownTranscriptController &shownTranscript, ReviewController &review,
                                 WorkspacePlatformPort &platformPort, QWidget *parent = nullptr);

    QList<SourceArtifactCard *> cards() const { return m_cards; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void rebuildCards(const QList<SourceArtifact> &artifacts, const std::optional<QString> &importSourceID);
    void showAvailability();

    ShownTranscriptController &m_shownTranscript;
    ReviewController &m_review;
    WorkspacePlatformPort &m_platformPort;
    ImportProvenanceBox *m_provenance;
    ContentUnavailableView *m_empty;
    QScrollArea *m_scrollArea;
    QVBoxLayout *m_cardColumn;
    QList<SourceArtifactCard *> m_cards;
    // What the cards were made from; none until they are made and after the inspector was hidden.
    std::optional<std::pair<QList<SourceArtifact>, std::optional<QString>>> m_shownArtifacts;
    DeferredRefresh m_refresh{this, [this] { refresh(); }};
};
