/*
 * Cuts speech stretches where the frames on either side of a point differ enough in their
 * per-feature variances and means. Two adjacent windows of equal length slide through each
 * stretch, their moments updated one frame at a time, and each position gets a score: the gain
 * from modelling the windows apart, less a fixed penalty. Once a stretch is fully scored, its
 * positive local peaks become cuts. The pieces come out in the order of the input and together
 * cover the same frames.
 */
#include "diarization/SpeakerChanges.h"

#include <algorithm>
#include <cmath>

namespace {

// Counted in window positions across all stretches, so many short stretches still reach a check.
constexpr int framesBetweenStopChecks = 4096;
// The frames are standardised over the file; a hundredth of that keeps a near-constant feature finite.
constexpr double varianceFloor = 0.01;

// Sums and sums of squares of a sliding run of frames.
class RunningMoments {
public:
    explicit RunningMoments(size_t dimension)
        : m_sums(dimension, 0.0)
        , m_squares(dimension, 0.0)
    {
    }

    // A sign of 1 takes a frame in and -1 takes it out again; only a frame added earlier may be
    // removed, or the moments stop describing a real run.
    void add(const float *frame, double sign)
    {
        for (size_t index = 0; index < m_sums.size(); ++index) {
            m_sums[index] += sign * frame[index];
            m_squares[index] += sign * double(frame[index]) * frame[index];
        }
        m_count += sign;
    }

    // The sum of the log variances of the frames counted here, together with `other`'s when given.
    double logVarianceSum(const RunningMoments *other = nullptr) const
    {
        const double count = m_count + (other ? other->m_count : 0);
        double total = 0;
        for (size_t index = 0; index < m_sums.size(); ++index) {
            const double sum = m_sums[index] + (other ? other->m_sums[index] : 0);
            const double squares = m_squares[index] + (other ? other->m_squares[index] : 0);
            const double mean = sum / count;
            // Repeated adding and removing can leave a constant feature's variance slightly below
            // zero, so it is clamped before the floor is added.
            total += std::log(std::max(squares / count - mean * mean, 0.0) + varianceFloor);
        }
        return total;
    }

private:
    std::vector<double> m_sums;
    std::vector<double> m_squares;
    double m_count = 0;
};

} // namespace

Result<std::vector<SpeechStretch>> SpeakerChanges::split(const std::vector<SpeechStretch> &stretches,
                                                         const std::vector<float> &features, int featureCount,
                                                         const DiarizationParameters &parameters,
                                                         std::stop_token stopToken)
{
    const double framesPerSecond = double(parameters.sampleRate) / parameters.frameHop;
    const int side = std::max(2, static_cast<int>(std::lround(parameters.changeWindowSeconds * framesPerSecond)));
    const auto dimension = static_cast<size_t>(featureCount);
    // A second diagonal Gaussian costs one mean and one variance per feature. With 20 features, a
    // side of 100 and weight 1, that is 0.5 * 40 * ln 200, about 106.
    const double penalty = parameters.changePenaltyWeight * 0.5 * (2.0 * featureCount) * std::log(2.0 * side);
    auto frame = [&](int index) { return features.data() + static_cast<size_t>(index) * dimension; };

    std::vector<SpeechStretch> result;
    std::vector<double> evidence;
    int sinceCheck = 0;
    for (const SpeechStretch &stretch : stretches) {
        // Without room for a full window on both sides there is nothing to compare, so the stretch
        // passes through whole; this also keeps positions at 1 or more.
        if (stretch.frameCount() < 2 * side) {
            result.push_back(stretch);
            continue;
        }
        // evidence[k]: for a change at frame stretch.firstFrame + side + k.
        RunningMoments before(dimension);
        RunningMoments after(dimension);
        for (int index = stretch.firstFrame; index < stretch.firstFrame + side; ++index)
            before.add(frame(index), 1);
        for (int index = stretch.firstFrame + side; index < stretch.firstFrame + 2 * side; ++index)
            after.add(frame(index), 1);
        // A stretch of 250 frames with a side of 100 has 51 positions, for changes 100 to 150
        // frames after its start.
        const int positions = stretch.frameCount() - 2 * side + 1;
        evidence.assign(static_cast<size_t>(positions), 0.0);
        for (int position = 0;; ++position) {
            if (++sinceCheck == framesBetweenStopChecks) {
                sinceCheck = 0;
                if (stopToken.stop_requested())
                    return std::unexpected(Error::cancelled());
            }
            // The pooled term counts twice because it covers both windows' 2 * side frames, while
            // each separate term covers side frames.
            const double gain = 0.5 * side
                * (2 * before.logVarianceSum(&after) - before.logVarianceSum() - after.logVarianceSum());
            evidence[static_cast<size_t>(position)] = gain - penalty;
            // Leaves before sliding again: from the last position, the next frame to enter the
            // later window would lie past the stretch.
            if (position + 1 == positions)
                break;
            const int change = stretch.firstFrame + side + position;
            // The frame at the change leaves the later window and joins the earlier one, so both
            // keep exactly side frames.
            before.add(frame(change - side), -1);
            before.add(frame(change), 1);
            after.add(frame(change), -1);
            after.add(frame(change + side), 1);
        }
        // A change is a positive peak that no stronger evidence within half a window outdoes.
        const int reach = side / 2;
        int start = stretch.firstFrame;
        for (int position = 0; position < positions; ++position) {
            const double value = evidence[static_cast<size_t>(position)];
            if (value <= 0)
                continue;
            const int low = std::max(0, position - reach);
            const int high = std::min(positions - 1, position + reach);
            bool peak = true;
            for (int other = low; other <= high && peak; ++other) {
                const double otherValue = evidence[static_cast<size_t>(other)];
                // On equal values the earliest position wins, so a plateau gives one cut. Two
                // peaks therefore lie more than reach frames apart: at least 51 with a side of
                // 100.
                peak = otherValue < value || (otherValue == value && other >= position);
            }
            if (!peak)
                continue;
            const int change = stretch.firstFrame + side + position;
            // The change frame ends this piece exclusively and starts the next, so no frame is
            // lost or repeated.
            result.push_back({start, change});
            start = change;
        }
        result.push_back({start, stretch.endFrame});
    }
    return result;
}
