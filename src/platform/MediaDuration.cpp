/*
 * Asks the media module for a file's playing time, and turns both a missing module and a failed
 * reading into none.
 */
#include "platform/MediaDuration.h"

#include "platform/MediaModule.h"
#include "platform/NativePath.h"
#include "platform/media/MediaModuleFunctions.h"

std::optional<double> mediaDurationSeconds(const QString &path)
{
    const MediaModuleFunctions *media = mediaModule();
    double seconds = 0;
    if (media == nullptr || !media->durationSeconds(nativePath(path).constData(), &seconds))
        return std::nullopt;
    return seconds;
}
