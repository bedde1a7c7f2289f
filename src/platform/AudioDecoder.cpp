/*
 * Decodes a media file's sound into a vector of floats through a function table that `mediaModule`
 * supplies. `decode` packs the path, the sample limit and the callbacks into one request; through
 * them the module can fill the vector and ask whether to stop. The untyped pointers handed along
 * lead to locals of `decode`, so they are good only until the module's call returns.
 */
#include "platform/AudioDecoder.h"

#include "platform/MediaModule.h"
#include "platform/NativePath.h"
#include "platform/media/MediaModuleFunctions.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>

namespace {

bool stopRequested(void *stopToken)
{
    return static_cast<const std::stop_token *>(stopToken)->stop_requested();
}

bool reserveSamples(void *samples, size_t count)
{
    // The exception ends here as a plain false, so that it does not unwind through the module that
    // called.
    try {
        static_cast<std::vector<float> *>(samples)->reserve(count);
        return true;
    } catch (const std::exception &) { // std::bad_alloc, or std::length_error beyond what can be held
        return false;
    }
}

// Never beyond the reservation, so the vector never moves or throws.
void appendSamples(void *samples, const float *added, size_t count)
{
    auto *vector = static_cast<std::vector<float> *>(samples);
    vector->insert(vector->end(), added, added + count);
}

} // namespace

Result<std::vector<float>> AudioDecoder::decode(const QString &path, std::optional<double> limitSeconds,
                                                std::stop_token stopToken)
{
    auto failure = [&](const QString &reason) {
        return std::unexpected(Error::failure(QStringLiteral("The audio of “%1” could not be decoded: %2")
                                                  .arg(QFileInfo(path).fileName(), reason)));
    };
    const MediaModuleFunctions *media = mediaModule();
    if (media == nullptr)
        return failure(QStringLiteral("the media libraries could not be loaded"));

    // No limit, or an infinite or NaN one, leaves the largest size; a negative one becomes 0, and
    // 2.5 seconds become 40000 samples.
    size_t sampleLimit = SIZE_MAX;
    if (limitSeconds && std::isfinite(*limitSeconds))
        sampleLimit = static_cast<size_t>(std::llround(std::max(0.0, *limitSeconds) * sampleRate));
    // Kept in a local because the request holds only a pointer to these bytes.
    const QByteArray native = nativePath(path);
    std::vector<float> samples;
    const MediaDecodeRequest request{native.constData(), sampleRate, sampleLimit, &stopToken, stopRequested,
                                     {&samples, reserveSamples, appendSamples}};
    std::array<char, 512> reason{};
    switch (media->decode(&request, reason.data(), reason.size())) {
    case MediaDecoded:
        return samples;
    case MediaDecodeCancelled:
        return std::unexpected(Error::cancelled());
    case MediaDecodeFailed:
        break;
    }
    return failure(QString::fromUtf8(reason.data()));
}
