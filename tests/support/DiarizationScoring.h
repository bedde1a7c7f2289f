#pragma once

#include "models/DiarizedSpeakerSegment.h"

#include <QString>

#include <vector>

// A span of one speaker; speakers are plain numbers, compared only within one list.
struct SpeakerSpan {
    int speaker = 0;
    double startSeconds = 0;
    double endSeconds = 0;
};

// The engine's segments as spans to score, speaker numbers kept.
std::vector<SpeakerSpan> speakerSpans(const std::vector<DiarizedSpeakerSegment> &segments);

struct DiarizationScore {
    double errorRate = 0; // (missed + false alarm + confusion) / scored speech
    double scoredSeconds = 0;
    double missedSeconds = 0;
    double falseAlarmSeconds = 0;
    double confusionSeconds = 0;
    int referenceSpeakers = 0;
    int hypothesisSpeakers = 0;

    QString summary() const;
};

// The diarization error rate of `hypothesis` against `reference`: time within `collarSeconds` of a
// reference turn's start or end is not scored, and hypothesis speakers are mapped one to one onto
// reference speakers so that they agree for as long as possible.
DiarizationScore scoreDiarization(const std::vector<SpeakerSpan> &reference, const std::vector<SpeakerSpan> &hypothesis,
                                  double collarSeconds = 0.25);
