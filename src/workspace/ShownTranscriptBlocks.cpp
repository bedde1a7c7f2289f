/*
 * Works out from the snapshot what a view shows of each turn: its block under the linked person's
 * name, and its speaker's palette slot, looked up by the label in the body.
 */
#include "workspace/ShownTranscriptBlocks.h"

#include "models/SpeakerPaletteAssignments.h"

QList<TranscriptBlock> ShownTranscriptBlocks::blocks() const
{
    if (!transcript)
        return {};
    return transcript->materializedBlocks(bodyBlocks, linkedPeople);
}

QList<std::optional<int>> ShownTranscriptBlocks::paletteSlots() const
{
    QList<std::optional<int>> blockSlots;
    blockSlots.reserve(bodyBlocks.size());
    // A long body names a few speakers over and over: each is looked up once.
    QHash<QString, int> slotsByLabel;
    for (const TranscriptBlock &block : bodyBlocks) {
        // A block without speaker still gets an entry, so the result lines up with the body's
        // blocks by index: speakers A, none, A give A's slot, none, A's slot, with A looked up
        // once.
        if (!block.speaker) {
            blockSlots.append(std::nullopt);
            continue;
        }
        auto slot = slotsByLabel.constFind(*block.speaker);
        if (slot == slotsByLabel.constEnd())
            slot = slotsByLabel.insert(*block.speaker, speakerPaletteSlot(transcript, *block.speaker));
        blockSlots.append(*slot);
    }
    return blockSlots;
}

int ShownTranscriptBlocks::speakerPaletteSlot(const std::optional<TranscriptDocument> &transcript,
                                              const QString &speakerName)
{
    if (!transcript)
        return static_cast<int>(SpeakerPaletteAssignments::stableOverflowSlot(speakerName));
    // Stored slots are keyed by canonical identity, and the fallback is worked out from it too, so
    // labels that share an identity share a slot.
    const QString identity = transcript->canonicalSpeakerIdentity(speakerName);
    const auto stored = transcript->speakerPaletteSlots.constFind(identity);
    return static_cast<int>(stored != transcript->speakerPaletteSlots.constEnd()
                                ? *stored
                                : SpeakerPaletteAssignments::stableOverflowSlot(identity));
}
