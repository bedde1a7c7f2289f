#include "services/ReviewMediaResolver.h"

#include "platform/NativePath.h"

#include <QDir>

#include <sys/stat.h>

namespace {

// A folder counts too: the question is only whether something is there. A pipe, a socket or a device does not:
// the media framework would wait in its open for a writer, or read /dev/zero for good.
bool exists(const QString &path)
{
    struct stat status {};
    return !path.isEmpty() && ::stat(nativePath(path).constData(), &status) == 0
        && (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode));
}

std::optional<QString> findPlayableFile(const ReviewMediaSource &source, const std::optional<MeetingRecording> &recording)
{
    if (exists(source.originalPath))
        return source.originalPath;
    if (!recording)
        return std::nullopt;

    // Without a relative path the joined path would be the meeting folder itself, which plays nothing.
    if (!source.relativePath.isEmpty()) {
        const QString moved = QDir(recording->folderPath).filePath(source.relativePath);
        if (exists(moved))
            return moved;
    }

    for (const RecordingAsset &asset : recording->assets) {
        if (asset.kind == source.kind && asset.fileName.compare(source.fileName, Qt::CaseInsensitive) == 0)
            return exists(asset.path) ? std::optional<QString>(asset.path) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

ReviewMediaResolution ReviewMediaResolver::resolve(const ReviewMediaSource &source,
                                                   const std::optional<MeetingRecording> &recording) const
{
    return ReviewMediaResolution{.source = source, .url = findPlayableFile(source, recording)};
}
