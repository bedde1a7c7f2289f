#include "platform/media/MediaInput.h"

#include <cerrno>
#include <cstdint>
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

// Looking at the streams reads a few megabytes of any file we take in, a long video's index included. A file of
// nothing but zeros named as MP3 (a recorder's preallocated file that was never written) has no frame for the
// search to find, and the search would read it to its end, holding every byte read meanwhile.
constexpr int64_t largestOpeningRead = 64 * 1024 * 1024;

// Stops the reads of an input being opened once it has read more than its limit; none is set once it is open.
int isPastOpeningRead(void *opaque)
{
    const auto *input = static_cast<const AVFormatContext *>(opaque);
    const auto *limit = static_cast<const int64_t *>(input->opaque);
    return limit != nullptr && input->pb != nullptr && input->pb->bytes_read > *limit ? 1 : 0;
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
    AVFormatContext *opened = avformat_alloc_context();
    if (opened == nullptr) {
        av_dict_free(&options);
        return std::unexpected(AVERROR(ENOMEM));
    }
    opened->opaque = const_cast<int64_t *>(&largestOpeningRead);
    opened->interrupt_callback = {&isPastOpeningRead, opened};
    // Frees the context when it fails.
    const int status = avformat_open_input(&opened, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (status < 0)
        return std::unexpected(status);
    MediaInput input(opened);

    // Some containers (WAVE, MP3) only know their duration once the streams have been looked at.
    if (const int found = avformat_find_stream_info(input.get(), nullptr); found < 0)
        return std::unexpected(found);
    // A search cut short finds no frame, and leaves nothing to read from.
    if (isPastOpeningRead(input.get()))
        return std::unexpected(AVERROR_EXIT);
    // Decoding reads the whole file.
    input->opaque = nullptr;
    return input;
}
