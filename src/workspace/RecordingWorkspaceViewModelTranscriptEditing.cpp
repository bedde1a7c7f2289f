#include "RecordingWorkspaceViewModel.h"

namespace {
// Longer labels are no speaker names the speaker lists could show.
constexpr qsizetype longestSpeakerLabel = 60;
} // namespace

QStringList RecordingWorkspaceViewModel::detectedSpeakerLabels(const QString &body)
{
    QStringList labels;
    for (const TranscriptBlock &block : TranscriptBlockParser::parse(body)) {
        if (block.speaker && !block.speaker->isEmpty() && block.speaker->size() <= longestSpeakerLabel)
            labels.append(*block.speaker);
    }
    return labels;
}
