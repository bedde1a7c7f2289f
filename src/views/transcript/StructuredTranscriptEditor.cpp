#include "views/transcript/StructuredTranscriptEditor.h"

#include "models/TranscriptBookmarkPlacement.h"
#include "views/transcript/TranscriptBlockList.h"
#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/RoundedBorderOverlay.h"
#include "views/widgets/Style.h"
#include "workspace/PeopleController.h"
#include "workspace/ReviewController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptSessionController.h"

#include <QVBoxLayout>

#include <algorithm>
#include <utility>

StructuredTranscriptEditor::StructuredTranscriptEditor(ShownTranscriptController &shownTranscript,
                                                       TranscriptSessionController &transcriptSession,
                                                       PeopleController &peopleCatalog, ReviewController &review,
                                                       QUndoStack &undoStack, QWidget *parent)
    : QWidget(parent)
    , m_shownTranscript(shownTranscript)
    , m_transcriptSession(transcriptSession)
    , m_peopleCatalog(peopleCatalog)
    , m_review(review)
    , m_list(new TranscriptBlockList(shownTranscript, transcriptSession, undoStack, this))
    , m_refresh(new DeferredRefresh(this, [this] { refresh(); }))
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
        m_refresh->request();
    };
    connect(&m_shownTranscript, &ShownTranscriptController::transcriptChanged, this, markBlocksDirty);
    connect(&m_peopleCatalog, &PeopleController::peopleChanged, this, markBlocksDirty);
    connect(&m_shownTranscript, &ShownTranscriptController::selectedTranscriptBlockIDsChanged, m_refresh,
            &DeferredRefresh::request);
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

void StructuredTranscriptEditor::refresh()
{
    if (m_blocksDirty) {
        m_blocks = m_transcriptSession.transcriptBlocks();
        m_paletteSlots = m_transcriptSession.transcriptBlockPaletteSlots();
        m_bookmarks = m_review.reviewBookmarks();
        m_blocksDirty = false;
    }
    const QSet<int> &selected = m_shownTranscript.selectedTranscriptBlockIDs();
    // Placing bookmarks reads every turn's time: not worth it for a transcript without any.
    const QMap<qsizetype, QList<ReviewBookmark>> bookmarksByBlock =
        m_bookmarks.isEmpty() ? QMap<qsizetype, QList<ReviewBookmark>>()
                              : TranscriptBookmarkPlacement::bookmarksByBlock(m_bookmarks, m_blocks);
    QList<TranscriptBlockRowContent> rows;
    rows.reserve(m_blocks.size());
    for (const TranscriptBlock &block : std::as_const(m_blocks)) {
        rows.append({
            .block = block,
            .bookmarks = bookmarksByBlock.value(block.id),
            .isSelected = selected.contains(static_cast<int>(block.id)),
            .speakerPaletteSlot = m_paletteSlots.value(block.id),
        });
    }
    m_list->setRows(rows);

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
