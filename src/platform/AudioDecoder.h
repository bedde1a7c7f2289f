#pragma once

#include "models/Error.h"

#include <QString>

#include <optional>
#include <stop_token>
#include <vector>

// Reads the sound of an audio or video file into memory as the samples diarization works on: 16 kHz, one
// channel (every channel of the first audio stream mixed at equal weight), 32-bit floats, from the start of
// the file to `limitSeconds` or its end.
class AudioDecoder {
public:
    static constexpr int sampleRate = 16000;

    // Memory grows with the sound really decoded, never with the length the file's header claims. Fails with
    // a message naming the file when it holds no audio that can be decoded or its samples do not fit in
    // memory, and with a cancellation once `stopToken` is stopped.
    static Result<std::vector<float>> decode(const QString &path, std::optional<double> limitSeconds,
                                             std::stop_token stopToken = {});
};
