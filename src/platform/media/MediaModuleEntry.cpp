/*
 * Offers the module's duration and decoding functions as a table of plain C function pointers,
 * reached through one exported function. Results go into memory the caller provides, and running
 * out of memory becomes an ordinary failure.
 */
#include "platform/media/ContainerDuration.h"
#include "platform/media/MediaModuleFunctions.h"
#include "platform/media/SampleDecoding.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace {

bool durationSeconds(const char *nativePath, double *seconds)
{
    try {
        const std::optional<double> duration = containerDurationSeconds(nativePath);
        // On failure `seconds` keeps whatever the caller had in it.
        if (duration)
            *seconds = *duration;
        return duration.has_value();
    } catch (const std::bad_alloc &) {
        return false;
    }
}

MediaDecodeStatus decode(const MediaDecodeRequest *request, char *reason, size_t reasonSize)
{
    std::string why;
    MediaDecodeStatus status = MediaDecodeFailed;
    // No exception may cross the C boundary.
    try {
        status = decodeSamples(*request, why);
    } catch (const std::bad_alloc &) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(AVERROR(ENOMEM), text, sizeof text);
        why = text;
        status = MediaDecodeFailed;
    }
    // Success and cancellation leave `reason` untouched. One byte is kept for the terminator: a
    // 20-byte text with a `reasonSize` of 8 is cut to 7 bytes.
    if (status == MediaDecodeFailed && reasonSize > 0) {
        const size_t length = std::min(why.size(), reasonSize - 1);
        std::memcpy(reason, why.data(), length);
        reason[length] = '\0';
    }
    return status;
}

constexpr MediaModuleFunctions functions{durationSeconds, decode};

} // namespace

extern "C" __attribute__((visibility("default"))) const MediaModuleFunctions *quorvane_media_functions(void)
{
    // The table is static, so the caller must not free it.
    return &functions;
}
