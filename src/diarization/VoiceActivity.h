#pragma once

#include "diarization/DiarizationParameters.h"
#include "models/Error.h"

#include <span>
#include <stop_token>
#include <vector>

// A run of analysis frames [firstFrame, endFrame) in which someone speaks without a real pause.
struct SpeechStretch {
    int firstFrame = 0;
    int endFrame = 0;

    int frameCount() const { return endFrame - firstFrame; }
    bool operator==(const SpeechStretch &) const = default;
};

// Finds speech by frame energy: the file's own noise floor sets the bar, so a quiet recording and a loud
// one are treated alike, and an absolute floor keeps near-silence from ever counting as speech.
class VoiceActivity {
public:
    // The number of whole analysis frames in `sampleCount` samples.
    static int frameCount(size_t sampleCount, const DiarizationParameters &parameters);

    // Each frame's level in decibels relative to a full-scale square wave (its mean square, offset removed).
    static Result<std::vector<float>> frameLevels(std::span<const float> samples,
                                                  const DiarizationParameters &parameters, std::stop_token stopToken);

    static std::vector<SpeechStretch> speechStretches(const std::vector<float> &levels,
                                                      const DiarizationParameters &parameters);
};
