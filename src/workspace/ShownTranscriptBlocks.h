#pragma once

#include "models/Person.h"
#include "models/TranscriptBlock.h"
#include "models/TranscriptDocument.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The shown transcript's turns and what decides how their speakers show, taken at one moment. Taking it copies
// no text (every member is shared with the shown transcript), while working out what it shows reads every turn:
// for a meeting of many hours that takes longer than a frame lasts, so it can be done on any thread.
struct ShownTranscriptBlocks {
    // Without its body, which the blocks stand for: a view keeps what it shows until the next refresh, and a body
    // held there after a key is one that the next key cannot write into, so a long meeting's text is made once more.
    std::optional<TranscriptDocument> transcript;
    // The body read into blocks, emptied turns kept in their places.
    QList<TranscriptBlock> bodyBlocks;
    QHash<QUuid, PersonReferenceResolution> linkedPeople;

    // The body's blocks with linked speakers shown under their people's names.
    QList<TranscriptBlock> blocks() const;
    // The palette slot of each block, by the label its turn has in the body (a linked person's name does not
    // change a speaker's colour); none for a block without speaker.
    QList<std::optional<int>> paletteSlots() const;

    // The slot the transcript keeps for the speaker, else the one the speaker's name always falls to.
    static int speakerPaletteSlot(const std::optional<TranscriptDocument> &transcript, const QString &speakerName);
};
