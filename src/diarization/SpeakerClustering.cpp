#include "diarization/SpeakerClustering.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The average cosine distance between two groups of unit vectors is one minus the dot product of their
// mean vectors, so a group is its sum and size, and no pairwise distance matrix is needed: memory stays
// linear in the number of windows however long the recording.
class Groups {
public:
    Groups(const std::vector<float> &embeddings, int dimension)
        : m_dimension(static_cast<size_t>(dimension))
        , m_count(dimension > 0 ? embeddings.size() / static_cast<size_t>(dimension) : 0)
        , m_sums(m_count * m_dimension, 0.0)
        , m_sizes(m_count, 1)
    {
        for (size_t item = 0; item < m_count; ++item) {
            const float *vector = embeddings.data() + item * m_dimension;
            double norm = 0;
            for (size_t index = 0; index < m_dimension; ++index)
                norm += double(vector[index]) * vector[index];
            norm = std::sqrt(norm);
            // A zero vector stays zero: at distance 1 from everything, it joins whatever is left at the end.
            if (norm > 0) {
                for (size_t index = 0; index < m_dimension; ++index)
                    m_sums[item * m_dimension + index] = vector[index] / norm;
            }
        }
    }

    size_t count() const { return m_count; }
    int size(size_t group) const { return m_sizes[group]; }

    double distance(size_t a, size_t b) const { return distanceTo(a, *this, b); }

    // Between group `a` of these groups and group `b` of `other` (of the same dimension).
    double distanceTo(size_t a, const Groups &other, size_t b) const
    {
        const double *x = m_sums.data() + a * m_dimension;
        const double *y = other.m_sums.data() + b * m_dimension;
        double dot = 0;
        for (size_t index = 0; index < m_dimension; ++index)
            dot += x[index] * y[index];
        return 1.0 - dot / (double(m_sizes[a]) * other.m_sizes[b]);
    }

    // `from` joins `into`.
    void merge(size_t into, size_t from)
    {
        double *x = m_sums.data() + into * m_dimension;
        const double *y = m_sums.data() + from * m_dimension;
        for (size_t index = 0; index < m_dimension; ++index)
            x[index] += y[index];
        m_sizes[into] += m_sizes[from];
    }

private:
    size_t m_dimension;
    size_t m_count;
    std::vector<double> m_sums;
    std::vector<int> m_sizes;
};

struct Merge {
    size_t into;
    size_t from;
    double distance;
};

// The full average-linkage tree by the nearest-neighbour chain: follow nearest neighbours until two groups
// are each other's nearest, merge them, carry on from the chain's rest. Average linkage never makes a later
// merge closer than an earlier one it builds on, so the merges, sorted by distance, are the same tree the
// slow closest-pair-first method builds.
Result<std::vector<Merge>> mergeTree(Groups &groups, std::stop_token stopToken)
{
    std::vector<size_t> active(groups.count());
    std::iota(active.begin(), active.end(), size_t{0});
    std::vector<size_t> chain;
    std::vector<Merge> merges;
    while (active.size() > 1) {
        if (stopToken.stop_requested())
            return std::unexpected(Error::cancelled());
        if (chain.empty())
            chain.push_back(active.front());
        const size_t current = chain.back();
        const size_t previous = chain.size() >= 2 ? chain[chain.size() - 2] : current;
        size_t nearest = current;
        double nearestDistance = INFINITY;
        // The previous link wins a tie, which is what makes the chain end instead of circling.
        if (previous != current) {
            nearest = previous;
            nearestDistance = groups.distance(current, previous);
        }
        for (size_t other : active) {
            if (other == current || other == previous)
                continue;
            const double distance = groups.distance(current, other);
            if (distance < nearestDistance) {
                nearestDistance = distance;
                nearest = other;
            }
        }
        if (nearest == previous && previous != current) {
            chain.pop_back();
            chain.pop_back();
            const size_t into = std::min(current, previous);
            const size_t from = std::max(current, previous);
            groups.merge(into, from);
            merges.push_back({into, from, nearestDistance});
            std::erase(active, from);
        } else {
            chain.push_back(nearest);
        }
    }
    return merges;
}

size_t root(std::vector<size_t> &parents, size_t item)
{
    while (parents[item] != item)
        item = parents[item] = parents[parents[item]];
    return item;
}

// How many groups the window tree is cut into before the speakers are looked for: one per few windows, so
// that each group holds frames enough for a covariance and no group holds two speakers; never fewer than
// the criterion needs to choose among, and never so many that comparing every pair gets slow.
size_t initialGroupCount(size_t voters, const DiarizationParameters &parameters)
{
    const size_t wanted = voters / static_cast<size_t>(std::max(parameters.windowsPerInitialGroup, 1));
    const size_t bounded = std::min(std::max(wanted, static_cast<size_t>(std::max(parameters.shortestCriterionWindows, 1))),
                                    static_cast<size_t>(std::max(parameters.mostInitialGroups, 1)));
    return std::min(voters, bounded);
}

// Joins the groups (`parents` roots) two at a time, always the two whose frames are best explained by one
// Gaussian, until every remaining pair is better explained by two: the number of speakers is where the
// recording's own frames stop supporting a merge, not a distance fixed in advance.
VoidResult mergeWhileOneSourceFits(std::vector<size_t> &parents, const std::vector<GaussianStatistics> &voterStatistics,
                                   double penaltyWeight, double largestCount, std::stop_token stopToken)
{
    std::vector<size_t> groups;
    for (size_t voter = 0; voter < parents.size(); ++voter) {
        if (root(parents, voter) == voter)
            groups.push_back(voter);
    }
    const int featureDimension = voterStatistics.empty() ? 0 : voterStatistics.front().dimension();
    std::vector<GaussianStatistics> statistics(groups.size(), GaussianStatistics(featureDimension));
    for (size_t voter = 0; voter < parents.size(); ++voter) {
        const auto group = static_cast<size_t>(std::find(groups.begin(), groups.end(), root(parents, voter)) - groups.begin());
        statistics[group].add(voterStatistics[voter]);
    }
    std::vector<double> logDeterminants(groups.size());
    for (size_t group = 0; group < groups.size(); ++group)
        logDeterminants[group] = statistics[group].logCovarianceDeterminant();

    const size_t count = groups.size();
    std::vector<double> evidence(count * count, INFINITY);
    auto evaluate = [&](size_t a, size_t b) {
        evidence[a * count + b] = evidence[b * count + a] = GaussianStatistics::separationEvidence(
            statistics[a], logDeterminants[a], statistics[b], logDeterminants[b], penaltyWeight, largestCount);
    };
    for (size_t a = 0; a < count; ++a) {
        for (size_t b = a + 1; b < count; ++b)
            evaluate(a, b);
    }
    std::vector<bool> alive(count, true);
    for (;;) {
        if (stopToken.stop_requested())
            return std::unexpected(Error::cancelled());
        size_t into = count;
        size_t from = count;
        double weakest = INFINITY;
        for (size_t a = 0; a < count; ++a) {
            for (size_t b = a + 1; alive[a] && b < count; ++b) {
                if (alive[b] && evidence[a * count + b] < weakest) {
                    weakest = evidence[a * count + b];
                    into = a;
                    from = b;
                }
            }
        }
        if (into == count || weakest > 0)
            return {};
        statistics[into].add(statistics[from]);
        logDeterminants[into] = statistics[into].logCovarianceDeterminant();
        alive[from] = false;
        parents[groups[from]] = groups[into];
        for (size_t other = 0; other < count; ++other) {
            if (alive[other] && other != into)
                evaluate(into, other);
        }
    }
}

} // namespace

Result<std::vector<int>> SpeakerClustering::cluster(const std::vector<float> &embeddings, int dimension,
                                                    const std::vector<GaussianStatistics> &frameStatistics,
                                                    const std::vector<bool> &voting, const DiarizationParameters &parameters,
                                                    std::stop_token stopToken)
{
    const auto width = static_cast<size_t>(dimension);
    const size_t count = dimension > 0 ? embeddings.size() / width : 0;
    std::vector<size_t> voters;
    for (size_t item = 0; item < count; ++item) {
        if (item < voting.size() && voting[item])
            voters.push_back(item);
    }
    if (voters.size() < 2) {
        voters.resize(count);
        std::iota(voters.begin(), voters.end(), size_t{0});
    }
    if (voters.empty())
        return std::vector<int>{};
    std::vector<float> voterEmbeddings;
    voterEmbeddings.reserve(voters.size() * width);
    std::vector<GaussianStatistics> voterStatistics;
    voterStatistics.reserve(voters.size());
    for (size_t item : voters) {
        voterEmbeddings.insert(voterEmbeddings.end(), embeddings.begin() + static_cast<std::ptrdiff_t>(item * width),
                               embeddings.begin() + static_cast<std::ptrdiff_t>((item + 1) * width));
        voterStatistics.push_back(frameStatistics[item]);
    }

    Groups tree(voterEmbeddings, dimension);
    Result<std::vector<Merge>> merges = mergeTree(tree, stopToken);
    if (!merges)
        return std::unexpected(merges.error());
    std::stable_sort(merges->begin(), merges->end(),
                     [](const Merge &a, const Merge &b) { return a.distance < b.distance; });
    std::vector<size_t> parents(voters.size());
    std::iota(parents.begin(), parents.end(), size_t{0});
    const bool enoughForCriterion = voters.size() >= static_cast<size_t>(parameters.shortestCriterionWindows);
    if (enoughForCriterion) {
        const size_t initialMerges = voters.size() - initialGroupCount(voters.size(), parameters);
        for (size_t index = 0; index < initialMerges; ++index)
            parents[root(parents, (*merges)[index].from)] = root(parents, (*merges)[index].into);
        const double largestCount = parameters.criterionSpeechSeconds * parameters.sampleRate / parameters.frameHop;
        if (VoidResult merged = mergeWhileOneSourceFits(parents, voterStatistics, parameters.bicPenaltyWeight,
                                                        largestCount, stopToken);
            !merged)
            return std::unexpected(merged.error());
    } else {
        // Too few frames for the criterion to tell two voices apart: the calibrated distance decides.
        for (const Merge &merge : *merges) {
            if (merge.distance > parameters.clusterCutDistance)
                break;
            parents[root(parents, merge.from)] = root(parents, merge.into);
        }
    }

    // The groups found, with every window (voting or not) as a group of its own beside them, so that
    // distances between any window and any group come from the same sums of unit vectors.
    Groups all(voterEmbeddings, dimension);
    std::vector<size_t> groupOf(voters.size());
    std::vector<size_t> groups;
    for (size_t voter = 0; voter < voters.size(); ++voter) {
        groupOf[voter] = root(parents, voter);
        if (groupOf[voter] != voter)
            all.merge(groupOf[voter], voter);
        else
            groups.push_back(voter);
    }

    // Small groups of a cut are stray parts of a speaker's windows, not speakers: each joins the nearest large
    // one. The criterion judges a group by its frames, whatever its size, so its groups all stay.
    const double smallBelow = enoughForCriterion ? 0.0 : parameters.smallClusterFraction * double(voters.size());
    std::vector<size_t> large;
    for (size_t group : groups) {
        if (all.size(group) >= smallBelow)
            large.push_back(group);
    }
    if (large.empty())
        large.push_back(*std::max_element(groups.begin(), groups.end(),
                                          [&](size_t a, size_t b) { return all.size(a) < all.size(b); }));
    auto nearestLarge = [&](const Groups &from, size_t group) {
        size_t nearest = large.front();
        double nearestDistance = INFINITY;
        for (size_t candidate : large) {
            const double distance = from.distanceTo(group, all, candidate);
            if (distance < nearestDistance) {
                nearestDistance = distance;
                nearest = candidate;
            }
        }
        return nearest;
    };
    std::vector<size_t> speakerOfGroup(voters.size());
    for (size_t group : groups)
        speakerOfGroup[group] = std::find(large.begin(), large.end(), group) != large.end() ? group : nearestLarge(all, group);

    std::vector<size_t> speakerOf(count);
    std::vector<bool> isVoter(count, false);
    for (size_t voter = 0; voter < voters.size(); ++voter) {
        speakerOf[voters[voter]] = speakerOfGroup[groupOf[voter]];
        isVoter[voters[voter]] = true;
    }
    const Groups single(embeddings, dimension);
    for (size_t item = 0; item < count; ++item) {
        if (!isVoter[item])
            speakerOf[item] = nearestLarge(single, item);
    }

    std::vector<int> labels(count);
    std::vector<int> labelOf(voters.size(), -1);
    int next = 0;
    for (size_t item = 0; item < count; ++item) {
        int &label = labelOf[speakerOf[item]];
        if (label < 0)
            label = next++;
        labels[item] = label;
    }
    return labels;
}
