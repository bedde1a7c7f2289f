#include "diarization/SpeakerResegmentation.h"

#include "diarization/GaussianStatistics.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr int framesBetweenStopChecks = 4096;

// Each speaker's turns: runs of its frames that go on through pauses and other voices' frames up to
// `allowedBreak` frames. `visit(speaker, first, end, frames)` sees each turn's first frame, the frame after
// its last and how many of its frames are that speaker's.
template<typename Visit>
void forEachTurn(const std::vector<int> &speakerOf, int speakerCount, int allowedBreak, Visit &&visit)
{
    std::vector<int> turnStart(static_cast<size_t>(speakerCount), -1);
    std::vector<int> lastHeard(static_cast<size_t>(speakerCount), -1);
    std::vector<int> heard(static_cast<size_t>(speakerCount), 0);
    for (int index = 0; index < static_cast<int>(speakerOf.size()); ++index) {
        const int speaker = speakerOf[static_cast<size_t>(index)];
        if (speaker < 0)
            continue;
        const auto at = static_cast<size_t>(speaker);
        if (turnStart[at] >= 0 && index - lastHeard[at] > allowedBreak) {
            visit(speaker, turnStart[at], lastHeard[at] + 1, heard[at]);
            turnStart[at] = -1;
        }
        if (turnStart[at] < 0) {
            turnStart[at] = index;
            heard[at] = 0;
        }
        lastHeard[at] = index;
        ++heard[at];
    }
    for (int speaker = 0; speaker < speakerCount; ++speaker) {
        const auto at = static_cast<size_t>(speaker);
        if (turnStart[at] >= 0)
            visit(speaker, turnStart[at], lastHeard[at] + 1, heard[at]);
    }
}

// The speaker heard nearest before `frame` (searching back from it) other than `speaker`, when it is heard
// within `reach` frames; else -1.
int otherSpeakerNear(const std::vector<int> &speakerOf, int frame, int step, int speaker, int reach)
{
    for (int index = frame, searched = 0; index >= 0 && index < static_cast<int>(speakerOf.size()) && searched <= reach;
         index += step, ++searched) {
        const int heard = speakerOf[static_cast<size_t>(index)];
        if (heard >= 0 && heard != speaker)
            return heard;
    }
    return -1;
}

} // namespace

Result<std::vector<LabelledSpan>> SpeakerResegmentation::refine(const std::vector<SpeechStretch> &stretches,
                                                                const std::vector<LabelledSpan> &spans,
                                                                const std::vector<float> &features, int featureCount,
                                                                const std::vector<float> &levels,
                                                                const DiarizationParameters &parameters,
                                                                std::stop_token stopToken)
{
    if (spans.empty())
        return spans;
    const auto dimension = static_cast<size_t>(featureCount);
    auto frame = [&](int index) { return features.data() + static_cast<size_t>(index) * dimension; };
    int speakerCount = 0;
    std::vector<int> speakerOf(levels.size(), -1);
    for (const LabelledSpan &span : spans) {
        std::fill(speakerOf.begin() + span.firstFrame, speakerOf.begin() + span.endFrame, span.speaker);
        speakerCount = std::max(speakerCount, span.speaker + 1);
    }
    std::vector<bool> loud(levels.size(), false);
    for (const SpeechStretch &stretch : stretches) {
        const auto first = levels.begin() + stretch.firstFrame;
        const auto end = levels.begin() + stretch.endFrame;
        const float bar = *std::max_element(first, end) - static_cast<float>(parameters.voiceModelFrameRangeDecibels);
        for (int index = stretch.firstFrame; index < stretch.endFrame; ++index)
            loud[static_cast<size_t>(index)] = levels[static_cast<size_t>(index)] >= bar;
    }

    const double framesPerSecond = double(parameters.sampleRate) / parameters.frameHop;
    const double fewestFrames = parameters.smallestModelSeconds * framesPerSecond;
    const double changePrice = parameters.speakerChangePrice;
    std::vector<double> likelihoods(static_cast<size_t>(speakerCount));
    std::vector<double> scores(static_cast<size_t>(speakerCount));
    std::vector<unsigned char> cameFromElsewhere;
    std::vector<bool> dissolved(static_cast<size_t>(speakerCount), false);
    int sinceCheck = 0;
    auto pass = [&]() -> VoidResult {
        std::vector<GaussianStatistics> heard(static_cast<size_t>(speakerCount), GaussianStatistics(featureCount));
        for (size_t index = 0; index < speakerOf.size(); ++index) {
            if (loud[index] && speakerOf[index] >= 0)
                heard[static_cast<size_t>(speakerOf[index])].add(frame(static_cast<int>(index)));
        }
        std::vector<int> modelled;
        std::vector<GaussianModel> models;
        for (int speaker = 0; speaker < speakerCount; ++speaker) {
            if (!dissolved[static_cast<size_t>(speaker)] && heard[static_cast<size_t>(speaker)].count() >= fewestFrames) {
                modelled.push_back(speaker);
                models.emplace_back(heard[static_cast<size_t>(speaker)]);
            }
        }
        if (models.empty())
            return {};
        const size_t count = models.size();

        // The best path through each stretch: scores[m] is the best log-likelihood of a path ending in model m;
        // cameFromElsewhere marks the frames where that path changed speaker to arrive there.
        for (const SpeechStretch &stretch : stretches) {
            const auto length = static_cast<size_t>(stretch.frameCount());
            cameFromElsewhere.assign(length * count, 0);
            std::vector<size_t> bestBefore(length, 0);
            std::fill(scores.begin(), scores.begin() + static_cast<std::ptrdiff_t>(count), 0.0);
            for (size_t offset = 0; offset < length; ++offset) {
                if (++sinceCheck == framesBetweenStopChecks) {
                    sinceCheck = 0;
                    if (stopToken.stop_requested())
                        return std::unexpected(Error::cancelled());
                }
                const int index = stretch.firstFrame + static_cast<int>(offset);
                size_t best = 0;
                for (size_t model = 1; model < count; ++model) {
                    if (scores[model] > scores[best])
                        best = model;
                }
                bestBefore[offset] = best;
                const double switched = scores[best] - changePrice;
                const bool heardHere = loud[static_cast<size_t>(index)];
                for (size_t model = 0; model < count; ++model) {
                    const bool change = offset > 0 && switched > scores[model];
                    cameFromElsewhere[offset * count + model] = change;
                    scores[model] = (change ? switched : scores[model])
                        + (heardHere ? models[model].logLikelihood(frame(index)) : 0.0);
                }
            }
            size_t current = static_cast<size_t>(std::max_element(scores.begin(), scores.begin() + static_cast<std::ptrdiff_t>(count))
                                                 - scores.begin());
            for (size_t offset = length; offset-- > 0;) {
                speakerOf[static_cast<size_t>(stretch.firstFrame) + offset] = modelled[current];
                if (cameFromElsewhere[offset * count + current])
                    current = bestBefore[offset];
            }
        }
        return {};
    };
    for (int index = 0; index < parameters.resegmentationPasses; ++index) {
        if (VoidResult passed = pass(); !passed)
            return std::unexpected(passed.error());
    }

    // A voice speaks for a while without a real break at least once; a speaker that never does is two voices
    // at once or the seams between voices. Where two people talk over each other at a change of turn, the
    // overlapped frames sound like neither alone and can make a speaker of their own, whose turns sit
    // between the end of one voice's turn and the start of another's; now and then such a turn runs long
    // enough to pass for a voice's own. A speaker that holds most of its speech in such seams is taken for
    // overlapped speech too. Its frames go to the others in one more pass. The speaker with the longest turn
    // always stays.
    // A turn goes on through pauses and other voices' frames up to the smoothed gap.
    const int allowedBreak = static_cast<int>(std::lround(parameters.longestSmoothedGapSeconds * framesPerSecond));
    const double longestSeam = parameters.longestOverlapSeconds * framesPerSecond;
    std::vector<int> longestTurn(static_cast<size_t>(speakerCount), 0);
    std::vector<int> heardFrames(static_cast<size_t>(speakerCount), 0);
    std::vector<int> seamFrames(static_cast<size_t>(speakerCount), 0);
    forEachTurn(speakerOf, speakerCount, allowedBreak, [&](int speaker, int first, int end, int frames) {
        const auto at = static_cast<size_t>(speaker);
        longestTurn[at] = std::max(longestTurn[at], end - first);
        heardFrames[at] += frames;
        if (end - first > longestSeam)
            return;
        const int before = otherSpeakerNear(speakerOf, first - 1, -1, speaker, allowedBreak);
        const int after = otherSpeakerNear(speakerOf, end, 1, speaker, allowedBreak);
        if (before >= 0 && after >= 0 && before != after)
            seamFrames[at] += frames;
    });
    const int longestOfAll = *std::max_element(longestTurn.begin(), longestTurn.end());
    bool dissolving = false;
    for (int speaker = 0; speaker < speakerCount; ++speaker) {
        const auto at = static_cast<size_t>(speaker);
        const int longest = longestTurn[at];
        const bool withoutATurn = longest < parameters.shortestVoiceTurnSeconds * framesPerSecond;
        const bool ofSeams = seamFrames[at] > parameters.overlapSpeakerShare * heardFrames[at];
        if (longest > 0 && longest < longestOfAll && (withoutATurn || ofSeams)) {
            dissolved[at] = true;
            dissolving = true;
        }
    }
    if (dissolving && parameters.resegmentationPasses > 0) {
        if (VoidResult passed = pass(); !passed)
            return std::unexpected(passed.error());
    }

    std::vector<LabelledSpan> refined;
    std::vector<int> renumbered(static_cast<size_t>(speakerCount), -1);
    int next = 0;
    for (const SpeechStretch &stretch : stretches) {
        for (int index = stretch.firstFrame; index < stretch.endFrame; ++index) {
            const int speaker = speakerOf[static_cast<size_t>(index)];
            if (speaker < 0)
                continue;
            int &label = renumbered[static_cast<size_t>(speaker)];
            if (label < 0)
                label = next++;
            if (!refined.empty() && refined.back().speaker == label && refined.back().endFrame == index)
                refined.back().endFrame = index + 1;
            else
                refined.push_back({index, index + 1, label});
        }
    }
    return refined;
}
