#include "diarization/VoiceActivity.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double noiseFloorQuantile = 0.10;
constexpr int framesBetweenStopChecks = 4096;
// The span over which a frame's level is averaged to tell a quiet voice from steady noise around it: a few
// syllables, over which speech adds its mean power to the noise's while the noise's own wobble averages out.
constexpr double averagedLevelSeconds = 0.3;

double quantile(std::vector<float> values, double share)
{
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(share * double(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// Each frame's level in decibels averaged (as power) over the frames around it.
std::vector<float> averagedLevels(const std::vector<float> &levels, int reach)
{
    std::vector<double> powers(levels.size() + 1, 0.0);
    for (size_t frame = 0; frame < levels.size(); ++frame)
        powers[frame + 1] = powers[frame] + std::pow(10.0, levels[frame] / 10.0);
    std::vector<float> averaged(levels.size());
    const auto frames = static_cast<std::ptrdiff_t>(levels.size());
    for (std::ptrdiff_t frame = 0; frame < frames; ++frame) {
        const std::ptrdiff_t first = std::max<std::ptrdiff_t>(0, frame - reach);
        const std::ptrdiff_t end = std::min(frames, frame + reach + 1);
        const double mean = (powers[size_t(end)] - powers[size_t(first)]) / double(end - first);
        averaged[size_t(frame)] = static_cast<float>(10 * std::log10(std::max(mean, 1e-12)));
    }
    return averaged;
}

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
    const double framesPerSecond = double(parameters.sampleRate) / parameters.frameHop;
    const double floor = quantile(levels, noiseFloorQuantile);
    const double threshold = std::max(floor + parameters.speechMarginDecibels, parameters.quietestSpeechDecibels);
    // A voice too quiet to stand out of a crowd or music frame by frame still raises the averaged level above
    // the averaged noise; its own frames must stand above the noise floor too, so that the fading ends of a
    // loud voice, whose average the voice itself raises, do not count.
    const std::vector<float> averaged =
        averagedLevels(levels, static_cast<int>(std::lround(0.5 * averagedLevelSeconds * framesPerSecond)));
    const double averagedFloor = quantile(averaged, noiseFloorQuantile);
    const double quietMargin = parameters.quietSpeechMarginDecibels;
    auto isSpeech = [&](size_t frame) {
        const double level = levels[frame];
        if (level < parameters.quietestSpeechDecibels)
            return false;
        return level >= threshold || (averaged[frame] >= averagedFloor + quietMargin && level >= floor + quietMargin);
    };

    const int bridged = static_cast<int>(std::lround(parameters.longestBridgedPauseSeconds * framesPerSecond));
    const int shortest = static_cast<int>(std::lround(parameters.shortestStretchSeconds * framesPerSecond));

    std::vector<SpeechStretch> stretches;
    const int frames = static_cast<int>(levels.size());
    for (int frame = 0; frame < frames;) {
        if (!isSpeech(static_cast<size_t>(frame))) {
            ++frame;
            continue;
        }
        int end = frame + 1;
        while (end < frames && isSpeech(static_cast<size_t>(end)))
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
