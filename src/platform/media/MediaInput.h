#pragma once

#include <expected>
#include <memory>

struct AVFormatContext;

struct MediaInputCloser {
    void operator()(AVFormatContext *context) const;
};
using MediaInput = std::unique_ptr<AVFormatContext, MediaInputCloser>;

// Opens a local media file, named by its native path, with libavformat and looks at its streams, so that its
// duration and stream parameters are known. Only local files are read: a name or a playlist inside the file
// cannot make the library open anything else. Fails with libav's error code.
std::expected<MediaInput, int> openMediaInput(const char *nativePath);
