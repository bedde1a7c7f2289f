#pragma once

#include "models/ReviewBookmark.h"
#include "models/TranscriptBlock.h"
#include "views/transcript/TranscriptEditorRows.h"
#include "workspace/ShownTranscriptBlocks.h"

#include <QList>
#include <QWidget>

#include <optional>

class DeferredRefresh;
class PeopleController;
class ReviewController;
class ShownTranscriptController;
class StatusReporting;
class TranscriptSessionController;
class QUndoStack;
class TranscriptBlockList;

// The transcript's turns, each with its speaker, time and text, edited in place.
class StructuredTranscriptEditor final : public QWidget {
    Q_OBJECT

public:
    StructuredTranscriptEditor(ShownTranscriptController &shownTranscript,
                               TranscriptSessionController &transcriptSession, PeopleController &peopleCatalog,
                               ReviewController &review, StatusReporting &statusAlerts, QUndoStack &undoStack,
                               QWidget *parent = nullptr);

    TranscriptBlockList *blockList() const { return m_list; }

signals:
    // A turn's time was clicked: the window opens the Review inspector and seeks there.
    void timestampActivated(double seconds);
    // A bookmark in the margin was chosen: the window opens the Review inspector and goes to it.
    void bookmarkActivated(const ReviewBookmark &bookmark);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The transcript or its selection changed: rows still being worked out are dropped when they come.
    void markRowsStale();
    // Takes the view model's blocks (only after they changed), bookmarks and selection, and works out the rows
    // from them: only the rows that show something else when the turns stay (typing, a selection, a bookmark, a
    // speaker's name), at once for a meeting of a few hours or another change to the transcript the rows show,
    // else on a worker while the window goes on answering (another transcript, a speaker's name in a meeting of
    // many hours).
    void refresh();
    // Hands the worked-out rows of the transcript (none: the list left empty) to the list, and keeps what they
    // were worked out from for the next change; then scrolls to a chosen bookmark's turn.
    void showRows(TranscriptEditorRows rows, std::optional<TranscriptDocument::Identity> key,
                  TranscriptEditorRowsSource source);
    // Works out which rows show their speakers otherwise after a change of speakers' names, people or colours (or of
    // the body's reading) that keeps the turns: on a worker for a meeting of many hours, at once for a shorter one.
    void workOutSpeakerRows(TranscriptEditorRowsSource source);
    // Shows the speakers' rows worked out, with the texts of the reading they were taken for.
    void showSpeakerRows();
    void revealBookmark(const QUuid &bookmarkID);
    // Scrolls to the turn of a bookmark chosen while the rows were still being worked out, once they are shown.
    void revealPendingBookmark();

    ShownTranscriptController &m_shownTranscript;
    TranscriptSessionController &m_transcriptSession;
    PeopleController &m_peopleCatalog;
    ReviewController &m_review;
    // Hears of rows that could not be worked out.
    StatusReporting &m_statusAlerts;
    TranscriptBlockList *m_list;
    DeferredRefresh *m_refresh;

    // The view model's blocks as last taken.
    ShownTranscriptBlocks m_shownBlocks;
    QList<ReviewBookmark> m_bookmarks;
    // What the rows shown (they are the list's) were worked out from; its blocks hold the turns' times, by which a
    // bookmark finds its turn.
    TranscriptEditorRowsSource m_rowsSource;
    // Counts the changes: rows worked out on a worker are shown only when nothing changed since.
    quint64 m_rowsGeneration = 0;
    // Which transcript the rows shown stand for: none while the list is empty.
    std::optional<TranscriptDocument::Identity> m_rowsTranscript;
    // The rows of a change of speakers while a worker works them out. The list goes on showing the speakers of
    // before, with the keys typed since.
    struct SpeakerRowsOnTheirWay {
        quint64 id = 0;
        // What the rows will show: what they are worked out for, or a later state that differs from it only in the
        // texts typed since, which the rows show already.
        TranscriptEditorRowsSource source;
        // The change `source` stands for: a later one is taken in before the worked-out rows are shown.
        quint64 generation = 0;
        bool workedOut = false;
        // None when a turn's heading changed as well.
        std::optional<TranscriptSpeakerRows> rows;
    };
    std::optional<SpeakerRowsOnTheirWay> m_speakerRows;
    quint64 m_lastSpeakerRowsID = 0;
    bool m_blocksDirty = true;
    bool m_hasBeenShown = false;
    // The bookmark of the latest navigation request not yet acted on.
    std::optional<QUuid> m_pendingBookmarkID;
};
