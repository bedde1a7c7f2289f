#pragma once

#include "diarization/DiarizationParameters.h"
#include "diarization/GaussianStatistics.h"
#include "models/Error.h"

#include <stop_token>
#include <vector>

// Groups speaker windows into speakers without knowing how many there are. The windows' embeddings give
// the shape: an average-linkage tree on cosine distance, cut into small initial groups. The frames decide
// the count: groups are joined while the Bayesian information criterion prefers one Gaussian for their
// frames over two, which measures each recording against its own spread instead of a fixed distance. A
// recording too short for the criterion has its tree cut at a calibrated distance instead.
class SpeakerClustering {
public:
    // `embeddings` holds `dimension` values per window and `frameStatistics` one entry per window. Only the
    // windows marked in `voting` form the groups (all of them when fewer than two are marked); the others
    // then join the speaker nearest to them. Gives each window a speaker label; labels count from 0 in the
    // order in which the speakers first appear.
    static Result<std::vector<int>> cluster(const std::vector<float> &embeddings, int dimension,
                                            const std::vector<GaussianStatistics> &frameStatistics,
                                            const std::vector<bool> &voting, const DiarizationParameters &parameters,
                                            std::stop_token stopToken);
};
