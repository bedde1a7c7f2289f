#pragma once

#include "models/TranscriptBlock.h"

#include <QList>
#include <QStringList>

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
