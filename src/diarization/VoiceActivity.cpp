#include "diarization/VoiceActivity.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double noiseFloorQuantile = 0.10;
constexpr int framesBetweenStopChecks = 4096;

} // namespace

int VoiceActivity::frameCount(size_t sampleCount, const DiarizationParameters &parameters)
{
    if (sampleCount < static_cast<size_t>(parameters.frameLength))
        return 0;
    return static_cast<int>((sampleCount - static_cast<size_t>(parameters.frameLength)) / static_cast<size_t>(parameters.frameHop)) + 1;
}

Result<std::vector<float>> VoiceActivity::frameLevels(std::span<const float> samples,
                                                      const DiarizationParameters &parameters, std::stop_token stopToken)
{
    const int frames = frameCount(samples.size(), parameters);
    std::vector<float> levels(static_cast<size_t>(frames));
    const int length = parameters.frameLength;
    for (int frame = 0; frame < frames; ++frame) {
        if (frame % framesBetweenStopChecks == 0 && stopToken.stop_requested())
            return std::unexpected(Error::cancelled());
        const float *start = samples.data() + static_cast<size_t>(frame) * parameters.frameHop;
        double sum = 0;
        double squares = 0;
        for (int index = 0; index < length; ++index) {
            sum += start[index];
            squares += double(start[index]) * start[index];
        }
        const double mean = sum / length;
        const double variance = std::max(squares / length - mean * mean, 0.0);
        levels[static_cast<size_t>(frame)] = static_cast<float>(10 * std::log10(variance + 1e-12));
    }
    return levels;
}

std::vector<SpeechStretch> VoiceActivity::speechStretches(const std::vector<float> &levels,
                                                          const DiarizationParameters &parameters)
{
    if (levels.empty())
        return {};
    std::vector<float> sorted = levels;
    const auto quantile = sorted.begin() + static_cast<std::ptrdiff_t>(noiseFloorQuantile * double(sorted.size() - 1));
    std::nth_element(sorted.begin(), quantile, sorted.end());
    const double threshold = std::max(double(*quantile) + parameters.speechMarginDecibels, parameters.quietestSpeechDecibels);

    const double framesPerSecond = double(parameters.sampleRate) / parameters.frameHop;
    const int bridged = static_cast<int>(std::lround(parameters.longestBridgedPauseSeconds * framesPerSecond));
    const int shortest = static_cast<int>(std::lround(parameters.shortestStretchSeconds * framesPerSecond));

    std::vector<SpeechStretch> stretches;
    const int frames = static_cast<int>(levels.size());
    for (int frame = 0; frame < frames;) {
        if (levels[static_cast<size_t>(frame)] < threshold) {
            ++frame;
            continue;
        }
        int end = frame + 1;
        while (end < frames && levels[static_cast<size_t>(end)] >= threshold)
            ++end;
        if (!stretches.empty() && frame - stretches.back().endFrame <= bridged)
            stretches.back().endFrame = end;
        else
            stretches.push_back({frame, end});
        frame = end;
    }
    std::erase_if(stretches, [&](const SpeechStretch &stretch) { return stretch.frameCount() < std::max(shortest, 1); });
    return stretches;
}
