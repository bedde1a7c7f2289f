#pragma once

#include <cstddef>

// What the media module offers the platform layer. The module is the only code that links FFmpeg, whose
// libraries bring in every codec library they were built with, over a hundred of them: loaded on the first
// media read, they cost nothing to a program, or a run of one, that reads no media. The module shares no code
// with the program that loads it, so only plain C types cross: the caller turns a failure's text into its
// own error and holds the samples in its own containers.
extern "C" {

enum MediaDecodeStatus {
    MediaDecoded,
    MediaDecodeCancelled,
    MediaDecodeFailed,
};

// Where the decoded samples go. `reserve` is called once, before any `append`, with the number of samples
// that follow; it returns false when there is no memory for them.
struct MediaSampleSink {
    void *context;
    bool (*reserve)(void *context, size_t count);
    void (*append)(void *context, const float *samples, size_t count);
};

struct MediaDecodeRequest {
    const char *nativePath;
    int sampleRate;
    size_t sampleLimit;
    // Asked between packets; true ends the decode as cancelled.
    void *stopContext;
    bool (*stopRequested)(void *stopContext);
    MediaSampleSink sink;
};

struct MediaModuleFunctions {
    // The playing time of a local media file, as mediaDurationSeconds() describes it; false when it has none.
    bool (*durationSeconds)(const char *nativePath, double *seconds);
    // The sound of a local media file, every channel mixed into one, at the requested rate and up to the
    // limit. On a failure, `reason` receives why, without the file's name, cut to `reasonSize` bytes.
    MediaDecodeStatus (*decode)(const MediaDecodeRequest *request, char *reason, size_t reasonSize);
};

// The module's one exported symbol.
const MediaModuleFunctions *quorvane_media_functions(void);
}

inline constexpr const char *mediaModuleEntryPoint = "quorvane_media_functions";
