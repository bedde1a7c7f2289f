#include "MediaDuration.h"

#include <QFile>

#include <cmath>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace {

struct InputCloser {
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};

void silenceLibraryLog()
{
    // Undecodable files are an expected outcome here and have no duration; libav's complaints about them
    // would only clutter the application's error output.
    static const bool silenced = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)silenced;
}

} // namespace

std::optional<double> mediaDurationSeconds(const QString &path)
{
    silenceLibraryLog();

    // The "file:" prefix and the protocol list keep a name or a playlist inside the file from making
    // libavformat open anything but local files.
    const QByteArray url = QByteArrayLiteral("file:") + QFile::encodeName(path);
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext *opened = nullptr;
    const int status = avformat_open_input(&opened, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (status < 0)
        return std::nullopt;
    const std::unique_ptr<AVFormatContext, InputCloser> context(opened);

    // Some containers (WAVE, MP3) only know their duration once the streams have been looked at.
    if (avformat_find_stream_info(context.get(), nullptr) < 0)
        return std::nullopt;
    if (context->duration == AV_NOPTS_VALUE)
        return std::nullopt;
    const double seconds = static_cast<double>(context->duration) / AV_TIME_BASE;
    if (!std::isfinite(seconds) || seconds <= 0)
        return std::nullopt;
    return seconds;
}
