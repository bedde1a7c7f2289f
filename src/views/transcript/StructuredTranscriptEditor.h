#pragma once

#include "models/ReviewBookmark.h"
#include "models/TranscriptBlock.h"

#include <QList>
#include <QWidget>

#include <optional>

class DeferredRefresh;
class PeopleController;
class ReviewController;
class ShownTranscriptController;
class TranscriptSessionController;
class QUndoStack;
class TranscriptBlockList;

// The transcript's turns, each with its speaker, time and text, edited in place.
class StructuredTranscriptEditor final : public QWidget {
    Q_OBJECT

public:
    explicit StructuredTranscriptEditor(ShownTranscriptController &shownTranscript,
                                        TranscriptSessionController &transcriptSession, PeopleController &peopleCatalog,
                                        ReviewController &review, QUndoStack &undoStack, QWidget *parent = nullptr);

    TranscriptBlockList *blockList() const { return m_list; }

signals:
    // A turn's time was clicked: the window opens the Review inspector and seeks there.
    void timestampActivated(double seconds);
    // A bookmark in the margin was chosen: the window opens the Review inspector and goes to it.
    void bookmarkActivated(const ReviewBookmark &bookmark);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Reads the view model's blocks (only after they changed), bookmarks, palette and selection, and updates
    // the rows; then scrolls to a chosen bookmark's turn.
    void refresh();
    void revealBookmark(const QUuid &bookmarkID);

    ShownTranscriptController &m_shownTranscript;
    TranscriptSessionController &m_transcriptSession;
    PeopleController &m_peopleCatalog;
    ReviewController &m_review;
    TranscriptBlockList *m_list;
    DeferredRefresh *m_refresh;

    QList<TranscriptBlock> m_blocks;
    // Each block's colour, by the label its turn has in the body.
    QList<std::optional<int>> m_paletteSlots;
    QList<ReviewBookmark> m_bookmarks;
    bool m_blocksDirty = true;
    bool m_hasBeenShown = false;
    // The bookmark of the latest navigation request not yet acted on.
    std::optional<QUuid> m_pendingBookmarkID;
};
