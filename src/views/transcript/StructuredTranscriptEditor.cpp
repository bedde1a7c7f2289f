#include "views/transcript/StructuredTranscriptEditor.h"

#include "models/TranscriptBookmarkPlacement.h"
#include "views/transcript/TranscriptBlockList.h"
#include "views/transcript/TranscriptEditorRows.h"
#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/RoundedBorderOverlay.h"
#include "views/widgets/Style.h"
#include "workspace/BackgroundWork.h"
#include "workspace/PeopleController.h"
#include "workspace/ReviewController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"

#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Working out a row takes about a microsecond and a half: a meeting of a few hours is worked out within a frame.
constexpr qsizetype turnsWorkedOutAtOnce = 2000;

// Tells one transcript from another, not one state of a transcript from the next.
std::optional<TranscriptDocument::Identity> identityOf(const std::optional<TranscriptDocument> &transcript)
{
    return transcript ? std::optional(transcript->identity()) : std::nullopt;
}

} // namespace

StructuredTranscriptEditor::StructuredTranscriptEditor(ShownTranscriptController &shownTranscript,
                                                       TranscriptSessionController &transcriptSession,
                                                       PeopleController &peopleCatalog, ReviewController &review,
                                                       StatusAlertsController &statusAlerts, QUndoStack &undoStack,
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
    m_list->setRows(std::exchange(rows.rows, {}));
    // The rows of a meeting of many hours take longer to free than a frame lasts.
    releaseInBackground(std::exchange(m_rows, std::move(rows)));
    releaseInBackground(std::exchange(m_rowsSource, std::move(source)));
    m_rowsTranscript = std::move(key);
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
            TranscriptBookmarkPlacement::nearestBlockID(bookmark->timeSeconds, m_rows.blocks))
        m_list->scrollToRow(*blockID);
}
