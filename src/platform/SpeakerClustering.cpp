#include "SpeakerClustering.h"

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

    double distance(size_t a, size_t b) const
    {
        const double *x = m_sums.data() + a * m_dimension;
        const double *y = m_sums.data() + b * m_dimension;
        double dot = 0;
        for (size_t index = 0; index < m_dimension; ++index)
            dot += x[index] * y[index];
        return 1.0 - dot / (double(m_sizes[a]) * m_sizes[b]);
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

} // namespace

Result<std::vector<int>> SpeakerClustering::cluster(const std::vector<float> &embeddings, int dimension,
                                                    double cutDistance, double smallClusterFraction,
                                                    std::stop_token stopToken)
{
    Groups tree(embeddings, dimension);
    const size_t count = tree.count();
    if (count == 0)
        return std::vector<int>{};
    Result<std::vector<Merge>> merges = mergeTree(tree, stopToken);
    if (!merges)
        return std::unexpected(merges.error());
    std::stable_sort(merges->begin(), merges->end(),
                     [](const Merge &a, const Merge &b) { return a.distance < b.distance; });

    std::vector<size_t> parents(count);
    std::iota(parents.begin(), parents.end(), size_t{0});
    for (const Merge &merge : *merges) {
        if (merge.distance > cutDistance)
            break;
        parents[root(parents, merge.from)] = root(parents, merge.into);
    }

    // The cut groups, as sums of unit vectors again, to measure how far the small ones are from the large.
    Groups cut(embeddings, dimension);
    std::vector<size_t> groupOf(count);
    for (size_t item = 0; item < count; ++item) {
        groupOf[item] = root(parents, item);
        if (groupOf[item] != item)
            cut.merge(groupOf[item], item);
    }
    std::vector<size_t> groups;
    for (size_t item = 0; item < count; ++item) {
        if (groupOf[item] == item)
            groups.push_back(item);
    }
    const double smallBelow = smallClusterFraction * double(count);
    std::vector<size_t> large;
    for (size_t group : groups) {
        if (cut.size(group) >= smallBelow)
            large.push_back(group);
    }
    if (large.empty())
        large.push_back(*std::max_element(groups.begin(), groups.end(),
                                          [&](size_t a, size_t b) { return cut.size(a) < cut.size(b); }));
    std::vector<size_t> destination(count);
    for (size_t group : groups) {
        destination[group] = group;
        if (std::find(large.begin(), large.end(), group) != large.end())
            continue;
        double nearestDistance = INFINITY;
        for (size_t candidate : large) {
            const double distance = cut.distance(group, candidate);
            if (distance < nearestDistance) {
                nearestDistance = distance;
                destination[group] = candidate;
            }
        }
    }

    std::vector<int> labels(count);
    std::vector<int> labelOf(count, -1);
    int next = 0;
    for (size_t item = 0; item < count; ++item) {
        const size_t speaker = destination[groupOf[item]];
        if (labelOf[speaker] < 0)
            labelOf[speaker] = next++;
        labels[item] = labelOf[speaker];
    }
    return labels;
}
