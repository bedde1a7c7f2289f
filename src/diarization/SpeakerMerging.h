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
};
