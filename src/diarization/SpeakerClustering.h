#pragma once

#include "Error.h"

#include <stop_token>
#include <vector>

// Groups window embeddings into speakers without knowing how many there are: average-linkage
// agglomerative clustering on cosine distance, cut where groups are further apart than `cutDistance`;
// groups holding fewer than `smallClusterFraction` of the windows join their nearest large group.
class SpeakerClustering {
public:
    // `embeddings` holds `dimension` values per window. Only the windows marked in `voting` form the
    // groups (all of them when fewer than two are marked); the others then join the group nearest to them.
    // Gives each window a speaker label; labels count from 0 in the order in which the speakers first
    // appear.
    static Result<std::vector<int>> cluster(const std::vector<float> &embeddings, int dimension,
                                            const std::vector<bool> &voting, double cutDistance,
                                            double smallClusterFraction, std::stop_token stopToken);
};
