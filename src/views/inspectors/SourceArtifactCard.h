#pragma once

#include "models/SourceArtifact.h"
#include "models/SourceArtifactAvailability.h"
#include "views/widgets/RoundedPanel.h"

#include <optional>

class ElidedLabel;
class QLabel;
class QPushButton;
class QToolButton;
class SymbolLabel;
class WorkspacePlatformPort;

// One supporting-file snapshot in the Supporting Files inspector: a header with the file's name and kind that
// opens and closes the card, and a body with where the file is, whether it still matches its snapshot, the
// snapshot's parsed entries and the buttons that hand the file to the desktop.
//
// Whether the file still matches is judged away from the window by the workspace, and told to the card when
// it is known; until then the card says nothing about it.
class SourceArtifactCard final : public RoundedPanel {
    Q_OBJECT

public:
    SourceArtifactCard(const SourceArtifact &artifact, bool isImportSource, WorkspacePlatformPort &platformPort,
                       QWidget *parent = nullptr);

    const SourceArtifact &artifact() const { return m_artifact; }
    // None while the file is being judged.
    std::optional<SourceArtifactAvailability> availability() const { return m_availability; }
    void setAvailability(SourceArtifactAvailability availability);
    void setSelected(bool selected);
    bool isSelected() const;
    bool isExpanded() const;
    void setExpanded(bool expanded);

    // The most entries a card lists, however many its snapshot holds.
    static constexpr qsizetype shownEntryLimit = 80;

    static QString kindName(SourceArtifactKind kind);
    // "Snapshot Mar 2, 2026, 9:30 AM · parser v3 · 1.5 kB".
    static QString snapshotDescription(const SourceArtifact &artifact);

signals:
    void availabilityChanged();

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *makeHeader(bool isImportSource);
    QWidget *makeBody();
    void showEntries();

    SourceArtifact m_artifact;
    WorkspacePlatformPort &m_platformPort;
    std::optional<SourceArtifactAvailability> m_availability;

    QWidget *m_header = nullptr;
    QToolButton *m_disclosure = nullptr;
    QWidget *m_body = nullptr;
    SymbolLabel *m_availabilityLabel = nullptr;
    QLabel *m_entries = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_reveal = nullptr;
};
