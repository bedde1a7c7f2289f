#pragma once

#include "models/TranscriptBlock.h"

#include <QList>
#include <QStringList>

#include <algorithm>

// Longer labels are no speaker names the speaker lists could show.
inline constexpr qsizetype longestSpeakerLabel = 60;

// The speaker of every block that has one no longer than the speaker lists show, in block order.
inline QStringList speakerLabelsOf(const QList<TranscriptBlock> &blocks)
{
    QStringList labels;
    for (const TranscriptBlock &block : blocks) {
        if (block.speaker && !block.speaker->isEmpty() && block.speaker->size() <= longestSpeakerLabel)
            labels.append(*block.speaker);
    }
    return labels;
}

// Each speaker of the blocks once, in the order they first speak. A long meeting's turns share one copy of each name,
// so a turn's speaker is first told by where its letters lie: a few speakers over hundreds of thousands of turns are
// listed without comparing or hashing a name at every turn.
inline QStringList distinctSpeakersOf(const QList<TranscriptBlock> &blocks)
{
    QStringList speakers;
    for (const TranscriptBlock &block : blocks) {
        if (!block.speaker)
            continue;
        const QChar *letters = block.speaker->constData();
        if (std::ranges::any_of(speakers, [letters](const QString &speaker) { return speaker.constData() == letters; }))
            continue;
        if (!speakers.contains(*block.speaker))
            speakers.append(*block.speaker);
    }
    return speakers;
}
