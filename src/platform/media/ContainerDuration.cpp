#include "platform/media/ContainerDuration.h"

#include "platform/media/MediaInput.h"

#include <cmath>
#include <cstdint>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// No coding of sound we read keeps a second of it in fewer bytes, not even a lossless coder's digital silence.
// A container that promises more playing time than its bytes can hold (a doctored sample or frame count) is
// not believed.
constexpr double fewestBytesPerSecond = 2;

} // namespace

std::optional<double> containerDurationSeconds(const char *nativePath)
{
    const std::expected<MediaInput, int> input = openMediaInput(nativePath);
    if (!input || (*input)->duration == AV_NOPTS_VALUE)
        return std::nullopt;
    const double seconds = static_cast<double>((*input)->duration) / AV_TIME_BASE;
    if (!std::isfinite(seconds) || seconds <= 0)
        return std::nullopt;
    // The size of the file that was opened, which is the one the duration was read from.
    const int64_t byteCount = (*input)->pb != nullptr ? avio_size((*input)->pb) : -1;
    if (byteCount < 0 || seconds > static_cast<double>(byteCount) / fewestBytesPerSecond)
        return std::nullopt;
    return seconds;
}
