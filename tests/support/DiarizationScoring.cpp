/*
 * Scores a speaker diarization against a reference by cutting time into small steps and comparing
 * who speaks in each. Both span lists are laid on the same grid, steps near a reference boundary
 * are left out, and the speakers of the two sides are paired for the largest shared time. The
 * remaining steps are then counted as missed, false alarm or confused speech.
 */
#include "DiarizationScoring.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Length of a grid step in seconds. A step belongs to a span when its midpoint, (index + 0.5) *
// step, lies inside it.
constexpr double step = 0.005;

// The speakers active in each step of the grid.
std::vector<std::vector<int>> activeSpeakers(const std::vector<SpeakerSpan> &spans, const std::vector<int> &ids,
                                             size_t steps)
{
    std::vector<std::vector<int>> active(steps);
    for (const SpeakerSpan &span : spans) {
        const int id = static_cast<int>(std::find(ids.begin(), ids.end(), span.speaker) - ids.begin());
        // The first step whose midpoint is not before the start. A span from 0.012 to 0.020 s
        // gives ceil(2.4 - 0.5) = 2 and covers steps 2 and 3, with midpoints 0.0125 and 0.0175.
        // The lower bound of 0 keeps a negative start from being converted to an unsigned number.
        const auto first = static_cast<size_t>(std::max(0.0, std::ceil(span.startSeconds / step - 0.5)));
        for (size_t index = first; index < steps && (double(index) + 0.5) * step < span.endSeconds; ++index) {
            // Overlapping spans of the same speaker count once per step.
            if (std::find(active[index].begin(), active[index].end(), id) == active[index].end())
                active[index].push_back(id);
        }
    }
    return active;
}

std::vector<int> speakerIds(const std::vector<SpeakerSpan> &spans)
{
    // The set removes duplicates and sorts, and a speaker's position in the result becomes its
    // index everywhere below: speakers 7, 3, 7 become {3, 7}, so 7 has index 1.
    std::set<int> ids;
    for (const SpeakerSpan &span : spans)
        ids.insert(span.speaker);
    return {ids.begin(), ids.end()};
}

// The one-to-one mapping of reference speakers onto hypothesis speakers (or none) with the largest overlap.
void bestMapping(const std::vector<std::vector<double>> &overlap, size_t reference, std::vector<bool> &used,
                 double total, double &best, std::vector<int> &current, std::vector<int> &chosen)
{
    if (reference == overlap.size()) {
        // A tie keeps the mapping found first.
        if (total > best) {
            best = total;
            chosen = current;
        }
        return;
    }
    current[reference] = -1;
    bestMapping(overlap, reference + 1, used, total, best, current, chosen);
    // Tries every free partner instead of taking the largest overlap at once. With overlaps {5, 4}
    // and {4, 0}, giving the first speaker its 5 leaves nothing for the second, while 4 + 4 = 8 is
    // the best. The number of combinations grows very quickly with the number of speakers.
    for (size_t hypothesis = 0; hypothesis < used.size(); ++hypothesis) {
        if (used[hypothesis] || overlap[reference][hypothesis] <= 0)
            continue;
        used[hypothesis] = true;
        current[reference] = static_cast<int>(hypothesis);
        bestMapping(overlap, reference + 1, used, total + overlap[reference][hypothesis], best, current, chosen);
        // Frees the partner again for the other branches of the search.
        used[hypothesis] = false;
    }
    current[reference] = -1;
}

} // namespace

std::vector<SpeakerSpan> speakerSpans(const std::vector<DiarizedSpeakerSegment> &segments)
{
    std::vector<SpeakerSpan> spans;
    spans.reserve(segments.size());
    for (const DiarizedSpeakerSegment &segment : segments)
        spans.push_back({segment.speakerNumber, segment.startSeconds, segment.endSeconds});
    return spans;
}

QString DiarizationScore::summary() const
{
    return QStringLiteral("error rate %1% (missed %2 s, false alarm %3 s, confusion %4 s of %5 s scored; "
                          "%6 reference speakers, %7 found)")
        .arg(errorRate * 100, 0, 'f', 2)
        .arg(missedSeconds, 0, 'f', 2)
        .arg(falseAlarmSeconds, 0, 'f', 2)
        .arg(confusionSeconds, 0, 'f', 2)
        .arg(scoredSeconds, 0, 'f', 1)
        .arg(referenceSpeakers)
        .arg(hypothesisSpeakers);
}

DiarizationScore scoreDiarization(const std::vector<SpeakerSpan> &reference, const std::vector<SpeakerSpan> &hypothesis,
                                  double collarSeconds)
{
    // Takes the end of both lists, so that speech found after the last reference span still counts
    // as false alarm.
    double end = 0;
    for (const SpeakerSpan &span : reference)
        end = std::max(end, span.endSeconds);
    for (const SpeakerSpan &span : hypothesis)
        end = std::max(end, span.endSeconds);
    const auto steps = static_cast<size_t>(std::ceil(end / step)) + 1;

    const std::vector<int> referenceIds = speakerIds(reference);
    const std::vector<int> hypothesisIds = speakerIds(hypothesis);
    const std::vector<std::vector<int>> truth = activeSpeakers(reference, referenceIds, steps);
    const std::vector<std::vector<int>> found = activeSpeakers(hypothesis, hypothesisIds, steps);

    // Drops steps whose midpoint is closer than the collar to a start or end in the reference:
    // with a collar of 0.25 s, a boundary at 1.0 s removes the midpoints between 0.75 and 1.25. A
    // collar of 0 drops nothing.
    std::vector<bool> scored(steps, true);
    for (const SpeakerSpan &span : reference) {
        for (double boundary : {span.startSeconds, span.endSeconds}) {
            const double first = std::max(0.0, std::floor((boundary - collarSeconds) / step));
            for (auto index = static_cast<size_t>(first); index < steps && double(index) * step < boundary + collarSeconds; ++index) {
                if (std::abs((double(index) + 0.5) * step - boundary) < collarSeconds)
                    scored[index] = false;
            }
        }
    }

    std::vector<std::vector<double>> overlap(referenceIds.size(), std::vector<double>(hypothesisIds.size(), 0.0));
    for (size_t index = 0; index < steps; ++index) {
        if (!scored[index])
            continue;
        for (int r : truth[index]) {
            for (int h : found[index])
                overlap[static_cast<size_t>(r)][static_cast<size_t>(h)] += step;
        }
    }
    std::vector<bool> used(hypothesisIds.size(), false);
    std::vector<int> current(referenceIds.size(), -1);
    std::vector<int> mapping(referenceIds.size(), -1);
    // Below any possible total, so that even a mapping without overlap is recorded.
    double best = -1;
    bestMapping(overlap, 0, used, 0, best, current, mapping);

    DiarizationScore score;
    score.referenceSpeakers = static_cast<int>(referenceIds.size());
    score.hypothesisSpeakers = static_cast<int>(hypothesisIds.size());
    for (size_t index = 0; index < steps; ++index) {
        if (!scored[index])
            continue;
        const size_t truthCount = truth[index].size();
        const size_t foundCount = found[index].size();
        // Counts reference speakers whose partner is active in this step. Partners are distinct,
        // so this cannot exceed the smaller of the two counts and the subtraction for confusion
        // stays at 0 or above. With 2 true speakers, 3 found and 1 correct, the step adds one
        // false alarm and one confusion.
        size_t correct = 0;
        for (int r : truth[index]) {
            const int mapped = mapping[static_cast<size_t>(r)];
            if (mapped >= 0 && std::find(found[index].begin(), found[index].end(), mapped) != found[index].end())
                ++correct;
        }
        score.scoredSeconds += step * double(truthCount);
        score.missedSeconds += step * double(truthCount > foundCount ? truthCount - foundCount : 0);
        score.falseAlarmSeconds += step * double(foundCount > truthCount ? foundCount - truthCount : 0);
        score.confusionSeconds += step * double(std::min(truthCount, foundCount) - correct);
    }
    // Without scored reference speech there is nothing to divide by, and the rate keeps its
    // initial value even if there were false alarms.
    if (score.scoredSeconds > 0)
        score.errorRate = (score.missedSeconds + score.falseAlarmSeconds + score.confusionSeconds) / score.scoredSeconds;
    return score;
}
