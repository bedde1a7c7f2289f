#include "diarization/SpeakerMerging.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The mean of a speaker's unit window embeddings, kept as their sum and count so that two speakers join by
// adding.
struct VoiceMean {
    std::vector<double> sum;
    int windows = 0;
};

double closeness(const VoiceMean &a, const VoiceMean &b)
{
    double squares = 0;
    for (size_t index = 0; index < a.sum.size(); ++index) {
        const double difference = a.sum[index] / a.windows - b.sum[index] / b.windows;
        squares += difference * difference;
    }
    return 0.5 * squares;
}

// The spans with every speaker replaced by the one it joined, counted from 0 in the order in which they first
// speak, runs of one speaker joined.
std::vector<LabelledSpan> relabelled(const std::vector<LabelledSpan> &spans, const std::vector<int> &joinedInto,
                                     int speakerCount)
{
    std::vector<LabelledSpan> joined;
    std::vector<int> renumbered(static_cast<size_t>(speakerCount), -1);
    int next = 0;
    for (const LabelledSpan &span : spans) {
        int &label = renumbered[static_cast<size_t>(joinedInto[static_cast<size_t>(span.speaker)])];
        if (label < 0)
            label = next++;
        if (!joined.empty() && joined.back().speaker == label && joined.back().endFrame == span.firstFrame)
            joined.back().endFrame = span.endFrame;
        else
            joined.push_back({span.firstFrame, span.endFrame, label});
    }
    return joined;
}

int speakerCountOf(const std::vector<LabelledSpan> &spans)
{
    int count = 0;
    for (const LabelledSpan &span : spans)
        count = std::max(count, span.speaker + 1);
    return count;
}

} // namespace

std::vector<LabelledSpan> SpeakerMerging::join(const std::vector<LabelledSpan> &spans,
                                               const std::vector<SpeakerWindow> &windows,
                                               const std::vector<float> &embeddings, int dimension,
                                               const std::vector<bool> &voting, double mergeDistance)
{
    if (spans.empty())
        return spans;
    int speakerCount = 0;
    int frameCount = 0;
    for (const LabelledSpan &span : spans) {
        speakerCount = std::max(speakerCount, span.speaker + 1);
        frameCount = std::max(frameCount, span.endFrame);
    }
    std::vector<int> speakerOf(static_cast<size_t>(frameCount), -1);
    for (const LabelledSpan &span : spans)
        std::fill(speakerOf.begin() + span.firstFrame, speakerOf.begin() + span.endFrame, span.speaker);

    const auto width = static_cast<size_t>(dimension);
    std::vector<VoiceMean> means(static_cast<size_t>(speakerCount), VoiceMean{std::vector<double>(width, 0.0), 0});
    std::vector<int> frames(static_cast<size_t>(speakerCount));
    for (size_t window = 0; window < windows.size(); ++window) {
        if (window >= voting.size() || !voting[window])
            continue;
        std::fill(frames.begin(), frames.end(), 0);
        for (int frame = windows[window].firstFrame; frame < std::min(windows[window].endFrame, frameCount); ++frame) {
            if (const int speaker = speakerOf[static_cast<size_t>(frame)]; speaker >= 0)
                ++frames[static_cast<size_t>(speaker)];
        }
        const auto holder = static_cast<size_t>(std::max_element(frames.begin(), frames.end()) - frames.begin());
        if (frames[holder] == 0)
            continue;
        const float *embedding = embeddings.data() + window * width;
        double norm = 0;
        for (size_t index = 0; index < width; ++index)
            norm += double(embedding[index]) * embedding[index];
        if (norm <= 0)
            continue;
        norm = std::sqrt(norm);
        for (size_t index = 0; index < width; ++index)
            means[holder].sum[index] += embedding[index] / norm;
        ++means[holder].windows;
    }

    // Every speaker stands for itself until it joins another; the closest pair joins first.
    std::vector<int> joinedInto(static_cast<size_t>(speakerCount));
    std::iota(joinedInto.begin(), joinedInto.end(), 0);
    for (;;) {
        size_t into = 0;
        size_t from = 0;
        double closest = mergeDistance;
        for (size_t a = 0; a < means.size(); ++a) {
            for (size_t b = a + 1; b < means.size(); ++b) {
                if (joinedInto[a] != int(a) || joinedInto[b] != int(b) || means[a].windows == 0 || means[b].windows == 0)
                    continue;
                if (const double distance = closeness(means[a], means[b]); distance < closest) {
                    closest = distance;
                    into = a;
                    from = b;
                }
            }
        }
        if (into == from)
            break;
        for (size_t index = 0; index < width; ++index)
            means[into].sum[index] += means[from].sum[index];
        means[into].windows += means[from].windows;
        for (int &target : joinedInto) {
            if (target == int(from))
                target = int(into);
        }
    }

    return relabelled(spans, joinedInto, speakerCount);
}

std::vector<LabelledSpan> SpeakerMerging::joinAlternating(const std::vector<LabelledSpan> &spans, int longestBreakFrames,
                                                          double handoversPerSecond, double framesPerSecond)
{
    const int speakerCount = speakerCountOf(spans);
    const auto count = static_cast<size_t>(speakerCount);
    std::vector<double> seconds(count, 0.0);
    for (const LabelledSpan &span : spans)
        seconds[static_cast<size_t>(span.speaker)] += (span.endFrame - span.firstFrame) / framesPerSecond;
    std::vector<double> handovers(count * count, 0.0);
    for (size_t index = 1; index < spans.size(); ++index) {
        const LabelledSpan &before = spans[index - 1];
        const LabelledSpan &after = spans[index];
        if (before.speaker != after.speaker && after.firstFrame - before.endFrame <= longestBreakFrames) {
            handovers[static_cast<size_t>(before.speaker) * count + static_cast<size_t>(after.speaker)] += 1;
            handovers[static_cast<size_t>(after.speaker) * count + static_cast<size_t>(before.speaker)] += 1;
        }
    }

    std::vector<int> joinedInto(count);
    std::iota(joinedInto.begin(), joinedInto.end(), 0);
    std::vector<bool> alive(count, true);
    for (;;) {
        size_t into = 0;
        size_t from = 0;
        double mostOften = handoversPerSecond;
        for (size_t a = 0; a < count; ++a) {
            for (size_t b = a + 1; alive[a] && b < count; ++b) {
                if (!alive[b] || seconds[a] <= 0 || seconds[b] <= 0)
                    continue;
                // Each handover was counted from both sides.
                const double rate = 0.5 * handovers[a * count + b] / std::min(seconds[a], seconds[b]);
                if (rate > mostOften) {
                    mostOften = rate;
                    into = a;
                    from = b;
                }
            }
        }
        if (into == from)
            break;
        alive[from] = false;
        seconds[into] += seconds[from];
        for (size_t other = 0; other < count; ++other) {
            if (other == into || other == from)
                continue;
            handovers[into * count + other] += handovers[from * count + other];
            handovers[other * count + into] = handovers[into * count + other];
        }
        for (int &target : joinedInto) {
            if (target == int(from))
                target = int(into);
        }
    }
    return relabelled(spans, joinedInto, speakerCount);
}
