#include "views/transcript/TranscriptEditorRows.h"

#include "models/TranscriptBookmarkPlacement.h"

#include <QHash>

#include <algorithm>
#include <numeric>

TranscriptEditorRows TranscriptEditorRows::workedOut(const TranscriptEditorRowsSource &source)
{
    const QList<TranscriptBlock> blocks = source.shown.blocks();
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
    return {.rows = source.heightGuess.guessed(std::move(rows))};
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

namespace {

// Whether the two readings hold the same turns, each in its place with its heading and text; a speaker's label may
// differ, as a rename writes it into every heading of the speaker. Whether any text is the same in other memory
// goes to `textsMoved`.
bool holdSameTurns(const QList<TranscriptBlock> &was, const QList<TranscriptBlock> &is, bool &textsMoved)
{
    textsMoved = false;
    if (was.size() != is.size())
        return false;
    // A change that leaves the body as it was keeps its reading.
    if (was.constData() == is.constData())
        return true;
    for (qsizetype index = 0; index < is.size(); ++index) {
        const TranscriptBlock &old = was.at(index);
        const TranscriptBlock &block = is.at(index);
        if (old.id != block.id || old.headingStyle != block.headingStyle)
            return false;
        if (old.text.sharesMemoryWith(block.text))
            continue;
        if (old.text != block.text)
            return false;
        textsMoved = true;
    }
    return true;
}

// Whether anything that decides how a speaker shows differs: its name, the person linked to it, that person's
// name, its colour.
bool speakersShowAlike(const ShownTranscriptBlocks &before, const ShownTranscriptBlocks &now)
{
    return before.transcript->speakerNames == now.transcript->speakerNames
        && before.transcript->speakerPersonIDs == now.transcript->speakerPersonIDs
        && before.transcript->speakerPaletteSlots == now.transcript->speakerPaletteSlots
        && before.linkedPeople == now.linkedPeople;
}

// How a speaker label of the body shows in a row.
struct ShownSpeaker {
    QString name;
    int paletteSlot = 0;

    bool operator==(const ShownSpeaker &) const = default;
};

// Works out each label once: a long body names a few speakers over and over.
class ShownSpeakers {
public:
    explicit ShownSpeakers(const ShownTranscriptBlocks &shown)
        : m_shown(shown)
    {
    }

    const ShownSpeaker &of(const QString &label)
    {
        auto found = m_speakers.constFind(label);
        if (found == m_speakers.constEnd()) {
            TranscriptBlock block;
            block.speaker = label;
            const QList<TranscriptBlock> shown = m_shown.transcript->materializedBlocks({block}, m_shown.linkedPeople);
            found = m_speakers.insert(label, {.name = *shown.first().speaker,
                                              .paletteSlot = ShownTranscriptBlocks::speakerPaletteSlot(m_shown.transcript, label)});
        }
        return *found;
    }

private:
    const ShownTranscriptBlocks &m_shown;
    QHash<QString, ShownSpeaker> m_speakers;
};

} // namespace

std::optional<TranscriptRowChanges>
TranscriptEditorRows::changedRows(const QList<TranscriptBlockRowContent> &shown, const TranscriptEditorRowsSource &before,
                                  const TranscriptEditorRowsSource &now)
{
    const std::optional<TranscriptDocument> &was = before.shown.transcript;
    const std::optional<TranscriptDocument> &is = now.shown.transcript;
    const QList<TranscriptBlock> &blocks = now.shown.bodyBlocks;
    TranscriptRowChanges changes;
    if (!was || !is || was->identity() != is->identity() || shown.size() != blocks.size()
        || !holdSameTurns(before.shown.bodyBlocks, blocks, changes.textsMoved))
        return std::nullopt;

    // Bookmarks sit by the turns' times, which stay: they are placed again only when they changed, which reads
    // every turn's time.
    const bool bookmarksChanged = before.bookmarks != now.bookmarks;
    const QMap<qsizetype, QList<ReviewBookmark>> bookmarksByBlock =
        !bookmarksChanged || now.bookmarks.isEmpty()
        ? QMap<qsizetype, QList<ReviewBookmark>>()
        : TranscriptBookmarkPlacement::bookmarksByBlock(now.bookmarks, blocks);

    // The rows that may show something else, each worked out below from `now` alone and kept when it does.
    QList<qsizetype> candidates;
    const bool bodyReadAgain = before.shown.bodyBlocks.constData() != blocks.constData();
    const bool speakersChanged = bodyReadAgain || !speakersShowAlike(before.shown, now.shown);
    if (speakersChanged) {
        candidates.resize(blocks.size());
        std::iota(candidates.begin(), candidates.end(), 0);
    } else {
        const auto addRowOfBlock = [&](qsizetype blockID) {
            // A block's id is its place among the body's blocks.
            if (blockID >= 0 && blockID < blocks.size() && blocks.at(blockID).id == blockID)
                candidates.append(blockID);
        };
        if (before.selectedBlockIDs != now.selectedBlockIDs) {
            for (const int blockID : before.selectedBlockIDs)
                addRowOfBlock(blockID);
            for (const int blockID : now.selectedBlockIDs)
                addRowOfBlock(blockID);
        }
        if (bookmarksChanged) {
            // The rows showing bookmarks, found without reading any turn's time again, and those that will.
            for (qsizetype index = 0; index < shown.size(); ++index) {
                if (!shown.at(index).bookmarks.isEmpty())
                    candidates.append(index);
            }
            for (auto placed = bookmarksByBlock.cbegin(); placed != bookmarksByBlock.cend(); ++placed)
                addRowOfBlock(placed.key());
        }
        std::ranges::sort(candidates);
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    }

    ShownSpeakers speakers(now.shown);
    const QList<ReviewBookmark> noBookmarks;
    for (const qsizetype index : std::as_const(candidates)) {
        const TranscriptBlock &block = blocks.at(index);
        const TranscriptBlockRowContent &row = shown.at(index);
        const bool isSelected = now.selectedBlockIDs.contains(static_cast<int>(block.id));
        const auto placed = bookmarksByBlock.constFind(block.id);
        const QList<ReviewBookmark> &bookmarks =
            !bookmarksChanged ? row.bookmarks : placed != bookmarksByBlock.cend() ? *placed : noBookmarks;
        const ShownSpeaker *speaker = speakersChanged && block.speaker ? &speakers.of(*block.speaker) : nullptr;
        const bool speakerShown = !speakersChanged
            || (speaker ? row.block.speaker == speaker->name && row.speakerPaletteSlot == speaker->paletteSlot
                        : !row.block.speaker && !row.speakerPaletteSlot);
        // Most rows of a long meeting show what they showed: they are compared, not copied.
        if (isSelected == row.isSelected && bookmarks == row.bookmarks && speakerShown)
            continue;
        TranscriptBlockRowContent content = row;
        content.block.text = block.text;
        content.isSelected = isSelected;
        content.bookmarks = bookmarks;
        if (speakersChanged) {
            content.block.speaker = speaker ? std::optional(speaker->name) : std::nullopt;
            content.speakerPaletteSlot = speaker ? std::optional(speaker->paletteSlot) : std::nullopt;
        }
        changes.rows.append({.index = index, .content = std::move(content)});
    }
    return changes;
}

bool TranscriptEditorRows::speakersAloneDiffer(const TranscriptEditorRowsSource &before,
                                               const TranscriptEditorRowsSource &now)
{
    const std::optional<TranscriptDocument> &was = before.shown.transcript;
    const std::optional<TranscriptDocument> &is = now.shown.transcript;
    if (!was || !is || was->identity() != is->identity()
        || before.shown.bodyBlocks.size() != now.shown.bodyBlocks.size() || before.bookmarks != now.bookmarks
        || before.selectedBlockIDs != now.selectedBlockIDs)
        return false;
    return before.shown.bodyBlocks.constData() != now.shown.bodyBlocks.constData()
        || !speakersShowAlike(before.shown, now.shown);
}

std::optional<TranscriptSpeakerRows> TranscriptEditorRows::speakerRows(const TranscriptEditorRowsSource &before,
                                                                       const TranscriptEditorRowsSource &now)
{
    const QList<TranscriptBlock> &was = before.shown.bodyBlocks;
    const QList<TranscriptBlock> &is = now.shown.bodyBlocks;
    if (!before.shown.transcript || !now.shown.transcript || was.size() != is.size())
        return std::nullopt;
    ShownSpeakers speakersBefore(before.shown);
    ShownSpeakers speakersNow(now.shown);
    const auto shownOf = [](ShownSpeakers &speakers, const TranscriptBlock &block) {
        return block.speaker ? std::optional(speakers.of(*block.speaker)) : std::nullopt;
    };
    TranscriptSpeakerRows changes;
    for (qsizetype index = 0; index < is.size(); ++index) {
        const TranscriptBlock &old = was.at(index);
        const TranscriptBlock &block = is.at(index);
        if (old.id != block.id || old.headingStyle != block.headingStyle)
            return std::nullopt;
        const bool textShared = old.text.sharesMemoryWith(block.text);
        changes.textsMoved = changes.textsMoved || !textShared;
        const std::optional<ShownSpeaker> speaker = shownOf(speakersNow, block);
        // Keys typed into a turn while its new reading was made show with it.
        if ((textShared || old.text == block.text) && speaker == shownOf(speakersBefore, old))
            continue;
        changes.rows.append({
            .index = index,
            .speaker = speaker ? std::optional(speaker->name) : std::nullopt,
            .paletteSlot = speaker ? std::optional(speaker->paletteSlot) : std::nullopt,
        });
    }
    return changes;
}
