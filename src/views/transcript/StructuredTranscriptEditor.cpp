#include "views/transcript/StructuredTranscriptEditor.h"

#include "models/TranscriptBookmarkPlacement.h"
#include "views/transcript/TranscriptBlockList.h"
#include "views/transcript/TranscriptEditorRows.h"
#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/RoundedBorderOverlay.h"
#include "views/widgets/StyleScales.h"
#include "workspace/BackgroundWork.h"
#include "workspace/PeopleController.h"
#include "workspace/ReviewController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusReporting.h"
#include "workspace/TranscriptSessionController.h"

#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Working out a row takes about a microsecond and a half: a meeting of a few hours is worked out within a frame.
constexpr qsizetype turnsWorkedOutAtOnce = 2000;
// Comparing a turn's speaker before and after a change takes a fraction of that.
constexpr qsizetype turnsComparedAtOnce = 10000;

// Tells one transcript from another, not one state of a transcript from the next.
std::optional<TranscriptDocument::Identity> identityOf(const std::optional<TranscriptDocument> &transcript)
{
    return transcript ? std::optional(transcript->identity()) : std::nullopt;
}

} // namespace

StructuredTranscriptEditor::StructuredTranscriptEditor(ShownTranscriptController &shownTranscript,
                                                       TranscriptSessionController &transcriptSession,
                                                       PeopleController &peopleCatalog, ReviewController &review,
                                                       StatusReporting &statusAlerts, QUndoStack &undoStack,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_shownTranscript(shownTranscript)
    , m_transcriptSession(transcriptSession)
    , m_peopleCatalog(peopleCatalog)
    , m_review(review)
    , m_statusAlerts(statusAlerts)
    , m_list(new TranscriptBlockList(shownTranscript, transcriptSession, undoStack, this))
    , m_refresh(new DeferredRefresh(this, [this] { refresh(); }))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    new RoundedBorderOverlay(Style::Radius::field, this);

    connect(m_list, &TranscriptBlockList::timestampActivated, this, &StructuredTranscriptEditor::timestampActivated);
    connect(m_list, &TranscriptBlockList::bookmarkActivated, this, &StructuredTranscriptEditor::bookmarkActivated);

    // The rows show the body's turns with their text, and the speakers of linked labels under their people's names.
    const auto markBlocksDirty = [this] {
        m_blocksDirty = true;
        markRowsStale();
    };
    connect(&m_shownTranscript, &ShownTranscriptController::transcriptChanged, this, markBlocksDirty);
    connect(&m_shownTranscript, &ShownTranscriptController::turnTextChanged, this, markBlocksDirty);
    connect(&m_peopleCatalog, &PeopleController::peopleChanged, this, markBlocksDirty);
    connect(&m_shownTranscript, &ShownTranscriptController::selectedTranscriptBlockIDsChanged, this,
            &StructuredTranscriptEditor::markRowsStale);
    // A request already there when the editor first appears was meant for an earlier view of the transcript.
    connect(&m_review, &ReviewController::reviewBookmarkNavigationRequestChanged, this, [this] {
        const std::optional<ReviewBookmarkNavigationRequest> &request = m_review.reviewBookmarkNavigationRequest();
        if (!m_hasBeenShown || !request)
            return;
        m_pendingBookmarkID = request->bookmarkID;
        m_refresh->request();
    });
    refresh();
}

void StructuredTranscriptEditor::showEvent(QShowEvent *event)
{
    m_hasBeenShown = true;
    QWidget::showEvent(event);
}

void StructuredTranscriptEditor::markRowsStale()
{
    // At once, not when the refresh runs: rows a worker finishes meanwhile (while the keys typed since are
    // handed on, say) would show the transcript as it was before the change.
    ++m_rowsGeneration;
    m_refresh->request();
}

void StructuredTranscriptEditor::refresh()
{
    if (m_blocksDirty) {
        // The turns of a meeting of many hours take longer to free than a frame lasts.
        releaseInBackground(std::exchange(m_shownBlocks, m_transcriptSession.shownTranscriptBlocks()));
        m_bookmarks = m_review.reviewBookmarks();
        m_blocksDirty = false;
    }
    TranscriptEditorRowsSource source{
        .shown = m_shownBlocks,
        .bookmarks = m_bookmarks,
        .selectedBlockIDs = m_shownTranscript.selectedTranscriptBlockIDs(),
        .heightGuess = m_list->heightGuess(),
    };
    // Keys typed while a change of speakers is worked out go into the rows at once, under the speakers shown until
    // then; any other change drops what is worked out, and the rows are worked out again from what they show.
    if (m_speakerRows) {
        if (const std::optional<QList<PlacedTranscriptRow>> typed =
                TranscriptEditorRows::typedRows(m_list->rows(), m_speakerRows->source, source)) {
            m_list->replaceRows(*typed);
            releaseInBackground(std::exchange(m_speakerRows->source, std::move(source)));
            m_speakerRows->generation = m_rowsGeneration;
            if (m_speakerRows->workedOut)
                showSpeakerRows();
            revealPendingBookmark();
            return;
        }
        releaseInBackground(*std::exchange(m_speakerRows, std::nullopt));
    }
    std::optional<TranscriptDocument::Identity> key = identityOf(source.shown.transcript);
    // Rows stand for the turns the user types into: a change to the transcript they show (a split, a merge, a
    // replacement, an undo, a reload) reaches them before the next key can, or keys typed into a row left as it
    // was would be handed on with its old text.
    if (key && key == m_rowsTranscript) {
        if (const std::optional<QList<PlacedTranscriptRow>> typed =
                TranscriptEditorRows::typedRows(m_list->rows(), m_rowsSource, source)) {
            m_list->replaceRows(*typed);
            // The turns of a meeting of many hours take longer to free than a frame lasts.
            releaseInBackground(std::exchange(m_rowsSource, std::move(source)));
            revealPendingBookmark();
            return;
        }
        // A rename changes a speaker's rows, which in a long meeting takes reading every turn.
        if (TranscriptEditorRows::speakersAloneDiffer(m_rowsSource, source)) {
            workOutSpeakerRows(std::move(source));
            return;
        }
        // A selection, a bookmark or a speaker's name changes a few rows of the many a long meeting has.
        if (const std::optional<TranscriptRowChanges> changed =
                TranscriptEditorRows::changedRows(m_list->rows(), m_rowsSource, source)) {
            if (changed->textsMoved)
                m_list->takeTextsFrom(source.shown.bodyBlocks);
            m_list->replaceRows(changed->rows);
            releaseInBackground(std::exchange(m_rowsSource, std::move(source)));
            revealPendingBookmark();
            return;
        }
    }
    if (source.shown.bodyBlocks.size() <= turnsWorkedOutAtOnce || key == m_rowsTranscript) {
        TranscriptEditorRows rows = TranscriptEditorRows::workedOut(source);
        showRows(std::move(rows), std::move(key), std::move(source));
        return;
    }
    // Another transcript's rows are worked out on a worker, the list empty meanwhile: no row of the one shown
    // before is left to type into.
    showRows(TranscriptEditorRows{}, std::nullopt, {});
    const quint64 generation = m_rowsGeneration;
    thenInContext(runInBackground(BackgroundPriority::userInitiated,
                                  [source] { return TranscriptEditorRows::workedOut(source); }),
                  this, [this, generation, key = std::move(key), source](Result<TranscriptEditorRows> rows) mutable {
                      // Rows of the transcript as it was before a later change would undo that change on screen.
                      if (generation != m_rowsGeneration) {
                          releaseInBackground(std::move(rows));
                          return;
                      }
                      // The list stays empty: no row stands for a turn it could not show.
                      if (!rows) {
                          m_statusAlerts.addErrorMessage(rows.error().message);
                          return;
                      }
                      showRows(std::move(*rows), std::move(key), std::move(source));
                  });
}

void StructuredTranscriptEditor::showRows(TranscriptEditorRows rows, std::optional<TranscriptDocument::Identity> key,
                                          TranscriptEditorRowsSource source)
{
    // The list keeps the rows alone: typing changes them in place, which a second holder would make a copy of
    // every row.
    m_list->setRows(std::move(rows.rows));
    releaseInBackground(std::exchange(m_rowsSource, std::move(source)));
    m_rowsTranscript = std::move(key);
    revealPendingBookmark();
}

void StructuredTranscriptEditor::workOutSpeakerRows(TranscriptEditorRowsSource source)
{
    const quint64 id = ++m_lastSpeakerRowsID;
    m_speakerRows = SpeakerRowsOnTheirWay{
        .id = id, .source = source, .generation = m_rowsGeneration, .workedOut = false, .rows = std::nullopt};
    if (source.shown.bodyBlocks.size() <= turnsComparedAtOnce) {
        m_speakerRows->rows = TranscriptEditorRows::speakerRows(m_rowsSource, source);
        m_speakerRows->workedOut = true;
        showSpeakerRows();
        return;
    }
    thenInContext(runInBackground(BackgroundPriority::userInitiated,
                                  [before = m_rowsSource, now = std::move(source)] {
                                      return TranscriptEditorRows::speakerRows(before, now);
                                  }),
                  this, [this, id](Result<std::optional<TranscriptSpeakerRows>> rows) {
                      if (!m_speakerRows || m_speakerRows->id != id) {
                          releaseInBackground(std::move(rows));
                          return;
                      }
                      // The rows go on showing the speakers of before; the next change tries again.
                      if (!rows) {
                          releaseInBackground(*std::exchange(m_speakerRows, std::nullopt));
                          m_statusAlerts.addErrorMessage(rows.error().message);
                          return;
                      }
                      m_speakerRows->rows = std::move(*rows);
                      m_speakerRows->workedOut = true;
                      // A change made since and not taken in yet comes first: its refresh shows these rows after it.
                      if (m_speakerRows->generation == m_rowsGeneration)
                          showSpeakerRows();
                  });
}

void StructuredTranscriptEditor::showSpeakerRows()
{
    SpeakerRowsOnTheirWay done = std::move(*std::exchange(m_speakerRows, std::nullopt));
    if (!done.rows) {
        // A turn's heading changed too: every row is worked out again, as after any such change.
        TranscriptEditorRows rows = TranscriptEditorRows::workedOut(done.source);
        showRows(std::move(rows), m_rowsTranscript, std::move(done.source));
        return;
    }
    if (done.rows->textsMoved)
        m_list->takeTextsFrom(done.source.shown.bodyBlocks);
    m_list->showSpeakers(done.rows->rows);
    // The turns of a meeting of many hours take longer to free than a frame lasts.
    releaseInBackground(std::exchange(m_rowsSource, std::move(done.source)));
    revealPendingBookmark();
}

void StructuredTranscriptEditor::revealPendingBookmark()
{
    // A bookmark chosen while the rows were still being worked out waits for them.
    if (!m_rowsTranscript)
        return;
    if (const std::optional<QUuid> bookmarkID = std::exchange(m_pendingBookmarkID, std::nullopt))
        revealBookmark(*bookmarkID);
}

void StructuredTranscriptEditor::revealBookmark(const QUuid &bookmarkID)
{
    const auto bookmark = std::ranges::find(m_bookmarks, bookmarkID, &ReviewBookmark::id);
    if (bookmark == m_bookmarks.end())
        return;
    if (const std::optional<qsizetype> blockID =
            TranscriptBookmarkPlacement::nearestBlockID(bookmark->timeSeconds, m_rowsSource.shown.bodyBlocks))
        m_list->scrollToRow(*blockID);
}
