#pragma once

#include "diarization/DiarizationParameters.h"
#include "models/Error.h"

#include <QString>

#include <span>
#include <stop_token>
#include <vector>

// One span of the engine's answer: times in seconds from the start of the samples, and the speakers heard
// in it (ids from 0). This engine's answer is exclusive: exactly one speaker per segment, no overlaps.
struct DiarizationEngineSegment {
    float startSeconds = 0;
    float endSeconds = 0;
    std::vector<int> speakerIds;

    bool operator==(const DiarizationEngineSegment &) const = default;
};

// Tells the speakers of 16 kHz mono speech apart and finds how many there are: speech found by frame
// energy and cut where the voice changes; windows of a few seconds inside those turns, each described by the
// spread of its spectral envelope (mel cepstra); the windows grouped by average linkage into small groups,
// which are joined while the information criterion finds their frames better explained by one speaker than
// by two (in a recording too short for that, cut at a calibrated distance); then, in a recording long enough,
// every frame given again to the likeliest speaker by a model of each voice, speakers that never hold a turn
// of their own dropped, and speakers whose windows sound alike joined; finally each speaker's short pauses
// closed. Runs on the calling thread, needs no
// network and no download.
class DiarizationEngine {
public:
    explicit DiarizationEngine(DiarizationParameters parameters);

    // An engine with the parameters of `modelFolder`, which are written there first when it holds none.
    // Fails when the folder's files cannot be written or read, or are damaged.
    static Result<DiarizationEngine> create(const QString &modelFolder);

    // Segments in time order. Fails only with a cancellation once `stopToken` is stopped.
    Result<std::vector<DiarizationEngineSegment>> diarize(std::span<const float> samples,
                                                          std::stop_token stopToken) const;

private:
    DiarizationParameters m_parameters;
};
