#include "views/transcript/TranscriptEditorRows.h"

#include "models/TranscriptBookmarkPlacement.h"

TranscriptEditorRows TranscriptEditorRows::workedOut(const TranscriptEditorRowsSource &source)
{
    QList<TranscriptBlock> blocks = source.shown.blocks();
    const QList<std::optional<int>> paletteSlots = source.shown.paletteSlots();
    // Placing bookmarks reads every turn's time: not worth it for a transcript without any.
    const QMap<qsizetype, QList<ReviewBookmark>> bookmarksByBlock =
        source.bookmarks.isEmpty() ? QMap<qsizetype, QList<ReviewBookmark>>()
                                   : TranscriptBookmarkPlacement::bookmarksByBlock(source.bookmarks, blocks);
    QList<TranscriptBlockRowContent> rows;
    rows.reserve(blocks.size());
    for (const TranscriptBlock &block : std::as_const(blocks)) {
        rows.append({
            .block = block,
            .bookmarks = bookmarksByBlock.value(block.id),
            .isSelected = source.selectedBlockIDs.contains(static_cast<int>(block.id)),
            .speakerPaletteSlot = paletteSlots.value(block.id),
        });
    }
    return {.blocks = std::move(blocks), .rows = source.heightGuess.guessed(std::move(rows))};
}
