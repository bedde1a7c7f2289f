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

namespace {

// Whether the rows of the two would show the same speakers, colours, bookmarks and selection for turns of the same
// headings. How tall rows are guessed to be is no part of a row: the list guesses again itself at a width it did not
// have, and a typed row keeps its height until it is measured.
bool showAlike(const TranscriptEditorRowsSource &before, const TranscriptEditorRowsSource &now)
{
    const std::optional<TranscriptDocument> &was = before.shown.transcript;
    const std::optional<TranscriptDocument> &is = now.shown.transcript;
    return was && is && was->identity() == is->identity() && was->speakerNames == is->speakerNames
        && was->speakerPersonIDs == is->speakerPersonIDs && was->speakerPaletteSlots == is->speakerPaletteSlots
        && before.shown.linkedPeople == now.shown.linkedPeople && before.bookmarks == now.bookmarks
        && before.selectedBlockIDs == now.selectedBlockIDs
        && before.shown.bodyBlocks.size() == now.shown.bodyBlocks.size();
}

} // namespace

std::optional<QList<PlacedTranscriptRow>>
TranscriptEditorRows::typedRows(const QList<TranscriptBlockRowContent> &shown, const TranscriptEditorRowsSource &before,
                                const TranscriptEditorRowsSource &now)
{
    const QList<TranscriptBlock> &was = before.shown.bodyBlocks;
    const QList<TranscriptBlock> &is = now.shown.bodyBlocks;
    if (!showAlike(before, now) || shown.size() != is.size())
        return std::nullopt;
    QList<PlacedTranscriptRow> typed;
    // An edit keeps every other turn's text shared with the reading before it, so the turns typed into are found
    // without reading the others.
    for (qsizetype index = 0; index < is.size(); ++index) {
        const TranscriptBlock &old = was.at(index);
        const TranscriptBlock &block = is.at(index);
        if (old.text.sharesMemoryWith(block.text))
            continue;
        if (old.id != block.id || old.headingStyle != block.headingStyle || old.speaker != block.speaker)
            return std::nullopt;
        if (old.text == block.text)
            continue;
        PlacedTranscriptRow row{.index = index, .content = shown.at(index)};
        row.content.block.text = block.text;
        typed.append(std::move(row));
    }
    return typed;
}
