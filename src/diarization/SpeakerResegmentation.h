#pragma once

#include "diarization/DiarizationParameters.h"
#include "diarization/VoiceActivity.h"
#include "models/Error.h"

#include <stop_token>
#include <vector>

// Frames [firstFrame, endFrame) of one speaker.
struct LabelledSpan {
    int firstFrame = 0;
    int endFrame = 0;
    int speaker = 0;

    bool operator==(const LabelledSpan &) const = default;
};

// Decides again, frame by frame, who speaks when, with a model of each speaker's voice instead of whole
// windows: each speaker's frames are modelled by one Gaussian, and the speakers of each speech stretch are
// the most likely path through those models that pays a fixed price for every change of speaker. The models
// are fitted again to the frames they won, a few times over. A short turn (a back-channel) goes to the voice
// it sounds like instead of to the window around it; a speaker made of windows that held two voices loses
// its frames to those voices, and a speaker left with too few frames for a model disappears.
class SpeakerResegmentation {
public:
    // `spans` are the speakers found so far, inside `stretches`; `features` holds `featureCount` standardised
    // values per frame and `levels` each frame's level. Frames more than `voiceModelFrameRangeDecibels` below
    // their stretch's loudest neither shape a model nor choose a speaker: they follow their neighbours.
    // Returns spans in time order, speakers counted from 0 in the order in which they first speak.
    static Result<std::vector<LabelledSpan>> refine(const std::vector<SpeechStretch> &stretches,
                                                    const std::vector<LabelledSpan> &spans,
                                                    const std::vector<float> &features, int featureCount,
                                                    const std::vector<float> &levels,
                                                    const DiarizationParameters &parameters, std::stop_token stopToken);
};
