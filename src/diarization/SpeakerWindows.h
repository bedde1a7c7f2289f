#pragma once

#include "diarization/DiarizationParameters.h"
#include "diarization/GaussianStatistics.h"
#include "diarization/VoiceActivity.h"

#include <vector>

// A stretch of speech long enough to describe one voice: frames [firstFrame, endFrame) inside one speech
// stretch, never across a pause, so that a window rarely holds two speakers.
struct SpeakerWindow {
    int stretch = 0;
    int firstFrame = 0;
    int endFrame = 0;

    double centreFrame() const { return 0.5 * (firstFrame + endFrame); }
    bool operator==(const SpeakerWindow &) const = default;
};

class SpeakerWindows {
public:
    // Windows of the configured length and hop from the start of each stretch, the last one ending with the
    // stretch; a stretch shorter than a window is one window.
    static std::vector<SpeakerWindow> place(const std::vector<SpeechStretch> &stretches,
                                            const DiarizationParameters &parameters);

    // One embedding per window, 2 × `featureCount` values: the mean and the standard deviation of the
    // features of its frames within `loudestRangeDecibels` of its loudest, the quieter ones being mostly
    // breath, noise and the fading ends of sounds. `features` holds `featureCount` values per frame.
    static std::vector<float> embeddings(const std::vector<SpeakerWindow> &windows, const std::vector<float> &features,
                                         int featureCount, const std::vector<float> &levels,
                                         double loudestRangeDecibels);

    // The frames each window speaks for: those of its stretch nearer its centre than any other window's,
    // so that every speech frame belongs to exactly one window. A share may be empty.
    static std::vector<SpeechStretch> shares(const std::vector<SpeakerWindow> &windows,
                                             const std::vector<SpeechStretch> &stretches);

    // The Gaussian statistics of each window's share, counting the same frames as the embeddings do (those
    // within `loudestRangeDecibels` of the window's loudest), each frame once.
    static std::vector<GaussianStatistics> statistics(const std::vector<SpeakerWindow> &windows,
                                                      const std::vector<SpeechStretch> &shares,
                                                      const std::vector<float> &features, int featureCount,
                                                      const std::vector<float> &levels, double loudestRangeDecibels);
};
