#pragma once

#include "diarization/SpeakerResegmentation.h"
#include "diarization/SpeakerWindows.h"

#include <vector>

// Joins speakers that are one voice. In a long recording the frames' criterion finds ever finer differences
// (one voice's vowels against its consonants, its first half against its second) and keeps one voice as two
// speakers that take turns inside a single sentence. Windows of a few seconds hold every kind of sound a voice
// makes, so two speakers that are one voice have windows alike: the mean of one speaker's unit embeddings
// lies as close to the other's as to itself. That closeness, half the squared distance between the two means,
// is how much farther apart the two speakers' windows are on average (in cosine distance) than each speaker's
// windows are from one another; it does not grow with the recording's length.
class SpeakerMerging {
public:
    // `spans` in time order; `windows` with `embeddings` (`dimension` values each) and the windows that may
    // vote marked in `voting`. Each voting window counts for the speaker holding most of its frames. The two
    // closest speakers are joined while they are closer than `mergeDistance`. Returns the spans with speakers
    // counted from 0 in the order in which they first speak, runs of one speaker joined.
    static std::vector<LabelledSpan> join(const std::vector<LabelledSpan> &spans, const std::vector<SpeakerWindow> &windows,
                                          const std::vector<float> &embeddings, int dimension,
                                          const std::vector<bool> &voting, double mergeDistance);

    // Joins speakers that hand over to each other too often to be two people. Where a room's echo or a second
    // voice blurs the frames, the voice models split one voice along some other line, and its two halves
    // take turns every second or so inside its sentences; people take turns every few seconds at most. Two
    // speakers join while the handovers between them (from one span straight to the other, across no more
    // than `longestBreakFrames`) come more often than `handoversPerSecond` per second of the lesser one's
    // speech, the pair that hands over most often first. Returns the spans as join() does.
    static std::vector<LabelledSpan> joinAlternating(const std::vector<LabelledSpan> &spans, int longestBreakFrames,
                                                     double handoversPerSecond, double framesPerSecond);
};
