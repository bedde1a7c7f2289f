#pragma once

#include "models/DiarizedSpeakerSegment.h"
#include "models/Error.h"

#include <QString>

#include <optional>
#include <stop_token>
#include <vector>

// Tells the speakers of one mixed recording apart: the spans in which each numbered speaker talks.
class SpeakerDiarizationService {
public:
    virtual ~SpeakerDiarizationService() = default;

    // The speaker spans of the audio or video file at `audioPath`, up to `limitSeconds` (absent: the whole
    // file), in the engine's order and possibly none. Fails with a cancellation once `stopToken` is stopped.
    virtual Result<std::vector<DiarizedSpeakerSegment>> diarize(const QString &audioPath,
                                                                std::optional<double> limitSeconds,
                                                                std::stop_token stopToken) const = 0;
};
