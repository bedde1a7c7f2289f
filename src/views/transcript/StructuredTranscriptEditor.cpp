#include "views/transcript/StructuredTranscriptEditor.h"

#include "models/TranscriptBookmarkPlacement.h"
#include "views/transcript/TranscriptBlockList.h"
#include "views/transcript/TranscriptEditorRows.h"
#include "views/widgets/RoundedBorderOverlay.h"
#include "views/widgets/Style.h"
#include "workspace/BackgroundWork.h"
#include "workspace/PeopleController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/ReviewController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptSessionController.h"

#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Working out a row takes about a microsecond and a half: a meeting of a few hours is worked out within a frame.
constexpr qsizetype turnsWorkedOutAtOnce = 2000;

} // namespace

StructuredTranscriptEditor::StructuredTranscriptEditor(RecordingWorkspaceViewModel &viewModel, QUndoStack &undoStack,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_list(new TranscriptBlockList(viewModel, undoStack, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    new RoundedBorderOverlay(Style::Radius::field, this);

    connect(m_list, &TranscriptBlockList::timestampActivated, this, &StructuredTranscriptEditor::timestampActivated);
    connect(m_list, &TranscriptBlockList::bookmarkActivated, this, &StructuredTranscriptEditor::bookmarkActivated);

    // The speakers shown come from the body and from the people linked to its labels.
    const auto markBlocksDirty = [this] {
        m_blocksDirty = true;
        markRowsStale();
    };
    connect(&m_viewModel.shownTranscript(), &ShownTranscriptController::transcriptChanged, this, markBlocksDirty);
    connect(&m_viewModel.peopleCatalog(), &PeopleController::peopleChanged, this, markBlocksDirty);
    connect(&m_viewModel.shownTranscript(), &ShownTranscriptController::selectedTranscriptBlockIDsChanged, this,
            &StructuredTranscriptEditor::markRowsStale);
    // A request already there when the editor first appears was meant for an earlier view of the transcript.
    connect(&m_viewModel.review(), &ReviewController::reviewBookmarkNavigationRequestChanged, this, [this] {
        const std::optional<ReviewBookmarkNavigationRequest> &request =
            m_viewModel.review().reviewBookmarkNavigationRequest();
        if (!m_hasBeenShown || !request)
            return;
        m_pendingBookmarkID = request->bookmarkID;
        scheduleRefresh();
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
    scheduleRefresh();
}

void StructuredTranscriptEditor::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshScheduled = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void StructuredTranscriptEditor::refresh()
{
    if (m_blocksDirty) {
        m_shownBlocks = m_viewModel.transcriptSession().shownTranscriptBlocks();
        m_bookmarks = m_viewModel.review().reviewBookmarks();
        m_blocksDirty = false;
    }
    TranscriptEditorRowsSource source{
        .shown = m_shownBlocks,
        .bookmarks = m_bookmarks,
        .selectedBlockIDs = m_viewModel.shownTranscript().selectedTranscriptBlockIDs(),
        .heightGuess = m_list->heightGuess(),
    };
    const quint64 generation = m_rowsGeneration;
    if (source.shown.bodyBlocks.size() <= turnsWorkedOutAtOnce) {
        showRows(TranscriptEditorRows::workedOut(source));
        return;
    }
    thenInContext(runInBackground(BackgroundPriority::userInitiated,
                                  [source = std::move(source)] { return TranscriptEditorRows::workedOut(source); }),
                  this, [this, generation](TranscriptEditorRows rows) {
                      // Rows of the transcript as it was before a later change would undo that change on screen.
                      if (generation != m_rowsGeneration) {
                          releaseInBackground(std::move(rows));
                          return;
                      }
                      showRows(std::move(rows));
                  });
}

void StructuredTranscriptEditor::showRows(TranscriptEditorRows rows)
{
    // The blocks of a meeting of many hours take longer to free than a frame lasts.
    releaseInBackground(std::exchange(m_blocks, std::move(rows.blocks)));
    m_list->setRows(std::move(rows.rows));
    if (const std::optional<QUuid> bookmarkID = std::exchange(m_pendingBookmarkID, std::nullopt))
        revealBookmark(*bookmarkID);
}

void StructuredTranscriptEditor::revealBookmark(const QUuid &bookmarkID)
{
    const auto bookmark = std::ranges::find(m_bookmarks, bookmarkID, &ReviewBookmark::id);
    if (bookmark == m_bookmarks.end())
        return;
    if (const std::optional<qsizetype> blockID =
            TranscriptBookmarkPlacement::nearestBlockID(bookmark->timeSeconds, m_blocks))
        m_list->scrollToRow(*blockID);
}
