/*
 * Cuts speech stretches into windows and describes the sound of each in numbers. place() lays out
 * the windows, embeddings() reduces each to the mean and spread of its louder frames, and shares()
 * divides a stretch's frames among its windows so that statistics() counts no frame twice. Nothing
 * is kept between calls: results are matched to windows by position, so the list must keep its
 * order.
 */
#include "diarization/SpeakerWindows.h"

#include <algorithm>
#include <cmath>

std::vector<SpeakerWindow> SpeakerWindows::place(const std::vector<SpeechStretch> &stretches,
                                                 const DiarizationParameters &parameters)
{
    const double framesPerSecond = double(parameters.sampleRate) / parameters.frameHop;
    // At 100 frames per second, a window of 1.5 seconds is 150 frames. The minimum of 1 matters
    // most for the hop, as a hop of 0 would never end the loop below.
    const int length = std::max(1, static_cast<int>(std::lround(parameters.windowSeconds * framesPerSecond)));
    const int hop = std::max(1, static_cast<int>(std::lround(parameters.windowHopSeconds * framesPerSecond)));
    std::vector<SpeakerWindow> windows;
    for (size_t index = 0; index < stretches.size(); ++index) {
        const SpeechStretch &stretch = stretches[index];
        const int stretchIndex = static_cast<int>(index);
        if (stretch.frameCount() <= length) {
            windows.push_back({stretchIndex, stretch.firstFrame, stretch.endFrame});
            continue;
        }
        int start = stretch.firstFrame;
        // The strict comparison leaves a window that touches the end to the line after the loop,
        // so it is not added twice. With a length of 10 and a hop of 4, frames 0 to 20 give starts
        // 0, 4 and 8, then a last window from 10.
        for (; start + length < stretch.endFrame; start += hop)
            windows.push_back({stretchIndex, start, start + length});
        windows.push_back({stretchIndex, stretch.endFrame - length, stretch.endFrame});
    }
    return windows;
}

namespace {

// The level below which a window's frames are left out of its description.
double quietBar(const SpeakerWindow &window, const std::vector<float> &levels, double loudestRangeDecibels)
{
    // The window must hold at least one frame, or there is no loudest level to read.
    const auto first = levels.begin() + window.firstFrame;
    const auto end = levels.begin() + window.endFrame;
    return double(*std::max_element(first, end)) - loudestRangeDecibels;
}

} // namespace

std::vector<float> SpeakerWindows::embeddings(const std::vector<SpeakerWindow> &windows,
                                              const std::vector<float> &features, int featureCount,
                                              const std::vector<float> &levels, double loudestRangeDecibels)
{
    const auto count = static_cast<size_t>(featureCount);
    std::vector<float> result(windows.size() * 2 * count, 0.0f);
    std::vector<double> sums(count);
    std::vector<double> squares(count);
    for (size_t index = 0; index < windows.size(); ++index) {
        const SpeakerWindow &window = windows[index];
        const double bar = quietBar(window, levels, loudestRangeDecibels);

        std::fill(sums.begin(), sums.end(), 0.0);
        std::fill(squares.begin(), squares.end(), 0.0);
        int used = 0;
        for (int frame = window.firstFrame; frame < window.endFrame; ++frame) {
            if (levels[static_cast<size_t>(frame)] < bar)
                continue;
            const float *row = features.data() + static_cast<size_t>(frame) * count;
            for (size_t feature = 0; feature < count; ++feature) {
                sums[feature] += row[feature];
                squares[feature] += double(row[feature]) * row[feature];
            }
            ++used;
        }
        float *embedding = result.data() + index * 2 * count;
        for (size_t feature = 0; feature < count; ++feature) {
            // The loudest frame reaches the bar as long as the range is not negative, so `used` is
            // at least 1 here.
            const double mean = sums[feature] / used;
            embedding[feature] = static_cast<float>(mean);
            // Rounding can push the variance of nearly constant values slightly below zero, and
            // its root would be NaN. Values 1 and 3 give 10 / 2 - 2 * 2 = 1, a deviation of 1.
            embedding[count + feature] = static_cast<float>(std::sqrt(std::max(squares[feature] / used - mean * mean, 0.0)));
        }
    }
    return result;
}

std::vector<SpeechStretch> SpeakerWindows::shares(const std::vector<SpeakerWindow> &windows,
                                                  const std::vector<SpeechStretch> &stretches)
{
    std::vector<SpeechStretch> result;
    result.reserve(windows.size());
    for (size_t index = 0; index < windows.size(); ++index) {
        const SpeakerWindow &window = windows[index];
        const SpeechStretch &stretch = stretches[static_cast<size_t>(window.stretch)];
        // Only adjacent entries are compared, so the windows of one stretch must stand together in
        // time order.
        const bool firstOfStretch = index == 0 || windows[index - 1].stretch != window.stretch;
        const bool lastOfStretch = index + 1 == windows.size() || windows[index + 1].stretch != window.stretch;
        // Both neighbours round the same midpoint, so one share ends where the next begins.
        // Windows 0-10, 4-14, 8-18 and 10-20 have centres 5, 9, 13 and 15 and get the shares 0-7,
        // 7-11, 11-14 and 14-20.
        const int start = firstOfStretch
            ? stretch.firstFrame
            : static_cast<int>(std::lround(0.5 * (windows[index - 1].centreFrame() + window.centreFrame())));
        const int end = lastOfStretch
            ? stretch.endFrame
            : static_cast<int>(std::lround(0.5 * (window.centreFrame() + windows[index + 1].centreFrame())));
        result.push_back({start, std::max(start, end)});
    }
    return result;
}

std::vector<GaussianStatistics> SpeakerWindows::statistics(const std::vector<SpeakerWindow> &windows,
                                                           const std::vector<SpeechStretch> &shares,
                                                           const std::vector<float> &features, int featureCount,
                                                           const std::vector<float> &levels, double loudestRangeDecibels)
{
    std::vector<GaussianStatistics> result;
    result.reserve(windows.size());
    for (size_t index = 0; index < windows.size(); ++index) {
        // The bar comes from the whole window, not its share, to match embeddings(). A share
        // without the window's loudest frame may therefore add nothing.
        const double bar = quietBar(windows[index], levels, loudestRangeDecibels);
        GaussianStatistics &statistics = result.emplace_back(featureCount);
        for (int frame = shares[index].firstFrame; frame < shares[index].endFrame; ++frame) {
            if (levels[static_cast<size_t>(frame)] >= bar)
                statistics.add(features.data() + static_cast<size_t>(frame) * static_cast<size_t>(featureCount));
        }
    }
    return result;
}
