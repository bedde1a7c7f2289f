#pragma once

#include "diarization/SpeakerResegmentation.h"
#include "diarization/SpeakerWindows.h"

#include <stop_token>
#include <vector>

// Joins speakers that are one voice. In a long recording the frames' criterion finds ever finer differences
// (one voice's vowels against its consonants, its first half against its second) and keeps one voice as two
// speakers that take turns inside a single sentence. Windows of a few seconds hold every kind of sound a voice
// makes, so two speakers that are one voice have windows alike: the mean of one speaker's unit embeddings
// lies as close to the other's as to itself. That closeness, half the squared distance between the two means,
// is how much farther apart the two speakers' windows are on average (in cosine distance) than each speaker's
// windows are from one another; it does not grow with the recording's length.

// What the windows tell of the speakers' voices: `embeddings` holds `dimension` values per window, and only
// windows marked in `voting` count (each for the speaker holding most of its frames).
struct WindowVoices {
    const std::vector<SpeakerWindow> &windows;
    const std::vector<float> &embeddings;
    int dimension;
    const std::vector<bool> &voting;
};

class SpeakerMerging {
public:
    // `spans` in time order. The two closest speakers are joined while they are closer than `mergeDistance`.
    // Returns the spans with speakers counted from 0 in the order in which they first speak, runs of one
    // speaker joined.
    static std::vector<LabelledSpan> join(const std::vector<LabelledSpan> &spans, const WindowVoices &voices,
                                          double mergeDistance);

    // The speakers of a recording with minutes of speech, as the windows' clustering found them, settled:
    // speakers whose windows sound alike join first, so that a voice the criterion split in two trains one
    // voice model (apart, the part with only short turns would be dropped and its frames, which need not
    // sound like the rest of its voice, could go to another voice's model); the voice models then give every
    // frame to the likeliest voice (SpeakerResegmentation::refine), and speakers that sound alike, or hand
    // over too often while alike, join again.
    static Result<std::vector<LabelledSpan>> settle(const std::vector<SpeechStretch> &stretches,
                                                    const std::vector<LabelledSpan> &spans,
                                                    const std::vector<float> &features,
                                                    const std::vector<float> &levels, const WindowVoices &voices,
                                                    const DiarizationParameters &parameters, std::stop_token stopToken);

    // Joins speakers that hand over to each other too often to be two people. Where a room's echo or a second
    // voice blurs the frames, the voice models split one voice along some other line, and its two halves
    // take turns every second or so inside its sentences; people take turns every few seconds at most. Two
    // speakers join when the handovers between them (from one span straight to the other, across no more
    // than `longestBreakFrames`) come more often than `handoversPerSecond` per second of the lesser one's
    // speech, the pair that hands over most often first, and when their windows lie closer than
    // `mergeDistance` (measured as join() does). A weak voice left in many short pieces beside a neighbour
    // hands over often too, but sounds unlike it; and the handovers are those of the speakers as they were
    // found, never added up across joins, so that one join cannot make the next.
    static std::vector<LabelledSpan> joinAlternating(const std::vector<LabelledSpan> &spans, const WindowVoices &voices,
                                                     double mergeDistance, int longestBreakFrames,
                                                     double handoversPerSecond, double framesPerSecond);
};
