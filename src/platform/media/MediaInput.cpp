#include "platform/media/MediaInput.h"

#include <string>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

namespace {

void silenceLibraryLog()
{
    // Undecodable files are an expected outcome and are reported as our own errors; libav's complaints
    // about them would only clutter the application's error output.
    static const bool silenced = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)silenced;
}

} // namespace

void MediaInputCloser::operator()(AVFormatContext *context) const
{
    avformat_close_input(&context);
}

std::expected<MediaInput, int> openMediaInput(const char *nativePath)
{
    silenceLibraryLog();

    // The "file:" prefix and the protocol list keep a name or a playlist inside the file from making
    // libavformat open anything but local files.
    const std::string url = std::string("file:") + nativePath;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext *opened = nullptr;
    const int status = avformat_open_input(&opened, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (status < 0)
        return std::unexpected(status);
    MediaInput input(opened);

    // Some containers (WAVE, MP3) only know their duration once the streams have been looked at.
    if (const int found = avformat_find_stream_info(input.get(), nullptr); found < 0)
        return std::unexpected(found);
    return input;
}
