/*
 * Joins speakers whose windows sound alike, judged by the mean of each speaker's unit window
 * embeddings. The full path is settle(): join() on the spans as given, a resegmentation that lays
 * the speakers over the frames anew, join() and then joinAlternating() on its result, and a last
 * resegmentation. Both joins build their means from the spans they receive, fold one speaker's
 * mean into another's and note in `joinedInto` who now stands for whom; relabelled() applies that
 * at the end. Labels are renumbered at each step, so a speaker number means nothing outside the
 * spans it came with.
 */
#include "diarization/SpeakerMerging.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <tuple>

namespace {

// The mean of a speaker's unit window embeddings, kept as their sum and count so that two speakers join by
// adding.
struct VoiceMean {
    std::vector<double> sum;
    int windows = 0;
};

// Smaller is more alike, 0 for equal means. Both counts must be above zero because each sum is
// divided by its own; the callers check this. For single windows (1, 0) and (0, 1) the squares add
// up to 2 and the result is 1, their cosine distance.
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
        // One lookup is enough because redirect() leaves no chains in `joinedInto`. The reference
        // lets a new label be written back to the table: speakers 2, 0, 2 with nothing joined come
        // out as 0, 1, 0.
        int &label = renumbered[static_cast<size_t>(joinedInto[static_cast<size_t>(span.speaker)])];
        if (label < 0)
            label = next++;
        // Only spans that touch are merged, so a pause between two spans of one speaker stays a
        // gap.
        if (!joined.empty() && joined.back().speaker == label && joined.back().endFrame == span.firstFrame)
            joined.back().endFrame = span.endFrame;
        else
            joined.push_back({span.firstFrame, span.endFrame, label});
    }
    return joined;
}

int speakerCountOf(const std::vector<LabelledSpan> &spans)
{
    // The highest label plus one, not the number of distinct labels, so that every label is a
    // valid index into the tables sized by it. A number no span uses simply holds no frames.
    int count = 0;
    for (const LabelledSpan &span : spans)
        count = std::max(count, span.speaker + 1);
    return count;
}

// The mean unit embedding of each of the spans' speakers over the voting windows it holds most of.
std::vector<VoiceMean> voiceMeans(const std::vector<LabelledSpan> &spans, const WindowVoices &voices)
{
    const int speakerCount = speakerCountOf(spans);
    int frameCount = 0;
    for (const LabelledSpan &span : spans)
        frameCount = std::max(frameCount, span.endFrame);
    // Frames that no span covers keep -1 and count for nobody below.
    std::vector<int> speakerOf(static_cast<size_t>(frameCount), -1);
    for (const LabelledSpan &span : spans)
        std::fill(speakerOf.begin() + span.firstFrame, speakerOf.begin() + span.endFrame, span.speaker);

    const auto width = static_cast<size_t>(voices.dimension);
    std::vector<VoiceMean> means(static_cast<size_t>(speakerCount), VoiceMean{std::vector<double>(width, 0.0), 0});
    std::vector<int> frames(static_cast<size_t>(speakerCount));
    for (size_t window = 0; window < voices.windows.size(); ++window) {
        if (window >= voices.voting.size() || !voices.voting[window])
            continue;
        std::fill(frames.begin(), frames.end(), 0);
        const SpeakerWindow &placed = voices.windows[window];
        // A window may reach past the last span's end, where `speakerOf` has no entries.
        for (int frame = placed.firstFrame; frame < std::min(placed.endFrame, frameCount); ++frame) {
            if (const int speaker = speakerOf[static_cast<size_t>(frame)]; speaker >= 0)
                ++frames[static_cast<size_t>(speaker)];
        }
        // The largest share wins even below half, and a tie goes to the lower number: shares of
        // 40, 40 and 10 frames give the window to speaker 0. A window without any speaker's frames
        // is left out.
        const auto holder = static_cast<size_t>(std::max_element(frames.begin(), frames.end()) - frames.begin());
        if (frames.empty() || frames[holder] == 0)
            continue;
        const float *embedding = voices.embeddings.data() + window * width;
        double norm = 0;
        for (size_t index = 0; index < width; ++index)
            norm += double(embedding[index]) * embedding[index];
        // An all-zero embedding has no direction, and scaling it would divide by zero.
        if (norm <= 0)
            continue;
        norm = std::sqrt(norm);
        // Scaling to unit length gives each window the same weight in the mean: (3, 4) adds (0.6,
        // 0.8).
        for (size_t index = 0; index < width; ++index)
            means[holder].sum[index] += embedding[index] / norm;
        ++means[holder].windows;
    }
    return means;
}

void absorb(VoiceMean &into, const VoiceMean &from)
{
    for (size_t index = 0; index < into.sum.size(); ++index)
        into.sum[index] += from.sum[index];
    into.windows += from.windows;
}

// Moves `from` and everyone who had joined it earlier, so each entry names a speaker that still
// stands for itself. With {0, 1, 1}, sending 1 into 0 gives {0, 0, 0}.
void redirect(std::vector<int> &joinedInto, int from, int into)
{
    for (int &target : joinedInto) {
        if (target == from)
            target = into;
    }
}

} // namespace

std::vector<LabelledSpan> SpeakerMerging::join(const std::vector<LabelledSpan> &spans, const WindowVoices &voices,
                                               double mergeDistance)
{
    if (spans.empty())
        return spans;
    const int speakerCount = speakerCountOf(spans);
    std::vector<VoiceMean> means = voiceMeans(spans, voices);

    // Every speaker stands for itself until it joins another; the closest pair joins first.
    std::vector<int> joinedInto(static_cast<size_t>(speakerCount));
    std::iota(joinedInto.begin(), joinedInto.end(), 0);
    for (;;) {
        size_t into = 0;
        size_t from = 0;
        // Starting at the limit with a strict comparison leaves a pair at exactly `mergeDistance`
        // apart.
        double closest = mergeDistance;
        for (size_t a = 0; a < means.size(); ++a) {
            for (size_t b = a + 1; b < means.size(); ++b) {
                // Absorbed speakers are passed over, as their windows already count in another's
                // mean. A speaker without windows has no mean to compare and stays as it is.
                if (joinedInto[a] != int(a) || joinedInto[b] != int(b) || means[a].windows == 0 || means[b].windows == 0)
                    continue;
                if (const double distance = closeness(means[a], means[b]); distance < closest) {
                    closest = distance;
                    into = a;
                    from = b;
                }
            }
        }
        // A pair found has `from` above `into`, so equal values mean that none was close enough.
        // Each other round removes one speaker, which ends the loop.
        if (into == from)
            break;
        // Adding sums and counts weights each side by its windows, and the next round measures
        // distances from the combined voice.
        absorb(means[into], means[from]);
        redirect(joinedInto, int(from), int(into));
    }
    return relabelled(spans, joinedInto, speakerCount);
}

std::vector<LabelledSpan> SpeakerMerging::joinAlternating(const std::vector<LabelledSpan> &spans,
                                                          const WindowVoices &voices, double mergeDistance,
                                                          int longestBreakFrames, double handoversPerSecond,
                                                          double framesPerSecond)
{
    const int speakerCount = speakerCountOf(spans);
    const auto count = static_cast<size_t>(speakerCount);
    std::vector<double> seconds(count, 0.0);
    for (const LabelledSpan &span : spans)
        seconds[static_cast<size_t>(span.speaker)] += (span.endFrame - span.firstFrame) / framesPerSecond;
    // A square table stored flat, using only cells with the lower speaker first, so handovers in
    // both directions add up in one cell.
    std::vector<double> handovers(count * count, 0.0);
    for (size_t index = 1; index < spans.size(); ++index) {
        const LabelledSpan &before = spans[index - 1];
        const LabelledSpan &after = spans[index];
        if (before.speaker != after.speaker && after.firstFrame - before.endFrame <= longestBreakFrames)
            handovers[static_cast<size_t>(std::min(before.speaker, after.speaker)) * count
                      + static_cast<size_t>(std::max(before.speaker, after.speaker))] += 1;
    }
    // The pairs of speakers as found that alternate often enough, the most often first.
    std::vector<std::tuple<double, size_t, size_t>> alternating;
    for (size_t a = 0; a < count; ++a) {
        for (size_t b = a + 1; b < count; ++b) {
            if (seconds[a] <= 0 || seconds[b] <= 0)
                continue;
            // With 12 handovers between speakers of 60 and 20 seconds the rate is 12 / 20 = 0.6
            // per second.
            if (const double rate = handovers[a * count + b] / std::min(seconds[a], seconds[b]); rate > handoversPerSecond)
                alternating.emplace_back(rate, a, b);
        }
    }
    std::sort(alternating.begin(), alternating.end(), std::greater<>());

    std::vector<VoiceMean> means = voiceMeans(spans, voices);
    std::vector<int> joinedInto(count);
    std::iota(joinedInto.begin(), joinedInto.end(), 0);
    for (const auto &[rate, a, b] : alternating) {
        // Either speaker may have joined another by now, so the voices compared are those they
        // stand for at this point, while the rate remains that of the original pair.
        const int into = joinedInto[a];
        const int from = joinedInto[b];
        if (into == from)
            continue;
        const VoiceMean &intoMean = means[static_cast<size_t>(into)];
        const VoiceMean &fromMean = means[static_cast<size_t>(from)];
        // A speaker that holds no window of its own has nothing to tell its voice from the other's by.
        if (intoMean.windows > 0 && fromMean.windows > 0 && closeness(intoMean, fromMean) >= mergeDistance)
            continue;
        absorb(means[static_cast<size_t>(into)], fromMean);
        redirect(joinedInto, from, into);
    }
    return relabelled(spans, joinedInto, speakerCount);
}

Result<std::vector<LabelledSpan>> SpeakerMerging::settle(const std::vector<SpeechStretch> &stretches,
                                                         const std::vector<LabelledSpan> &spans,
                                                         const std::vector<float> &features,
                                                         const std::vector<float> &levels, const WindowVoices &voices,
                                                         const DiarizationParameters &parameters, std::stop_token stopToken)
{
    // Speakers without a turn of their own, or made of the seams between others' turns, are dropped only once
    // the speakers that are one voice have joined: a voice whose models each hold pieces of it has no such turn
    // in any of them, and dropping them all at once would give the whole voice to another.
    DiarizationParameters keepingEverySpeaker = parameters;
    // No turn is shorter than zero, and seam frames can't outnumber all of a speaker's frames, so
    // with these two values refine() drops nobody.
    keepingEverySpeaker.shortestVoiceTurnSeconds = 0;
    keepingEverySpeaker.overlapSpeakerShare = 1;
    const Result<std::vector<LabelledSpan>> refined =
        SpeakerResegmentation::refine(stretches, join(spans, voices, parameters.speakerMergeDistance), features,
                                      parameters.cepstrumCount(), levels, keepingEverySpeaker, stopToken);
    if (!refined)
        return std::unexpected(refined.error());
    const double framesPerSecond = double(parameters.sampleRate) / parameters.frameHop;
    const int longestBreak = static_cast<int>(std::lround(parameters.longestSmoothedGapSeconds * framesPerSecond));
    // Joining by voice first removes handovers between parts of one voice, so the rates are
    // counted between the speakers that remain.
    const std::vector<LabelledSpan> joined =
        joinAlternating(join(*refined, voices, parameters.speakerMergeDistance), voices,
                        parameters.alternatingMergeDistance, longestBreak, parameters.speakerHandoversPerSecond,
                        framesPerSecond);
    // The caller's dropping limits apply again here. When refine() drops a speaker it runs one
    // more pass beyond this one to hand out that speaker's frames.
    DiarizationParameters onePass = parameters;
    onePass.resegmentationPasses = 1;
    return SpeakerResegmentation::refine(stretches, joined, features, parameters.cepstrumCount(), levels, onePass,
                                         stopToken);
}
