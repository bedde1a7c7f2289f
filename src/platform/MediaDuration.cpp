#include "MediaDuration.h"

#include "MediaInput.h"

#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

std::optional<double> mediaDurationSeconds(const QString &path)
{
    const std::expected<MediaInput, int> input = openMediaInput(path);
    if (!input || (*input)->duration == AV_NOPTS_VALUE)
        return std::nullopt;
    const double seconds = static_cast<double>((*input)->duration) / AV_TIME_BASE;
    if (!std::isfinite(seconds) || seconds <= 0)
        return std::nullopt;
    return seconds;
}
