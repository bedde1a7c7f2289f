/*
 * Fills transcript documents and review sources with fixed sample values, and writes files with a
 * chosen modification time.
 */
#include "TranscriptBuilders.h"

#include "platform/FileContents.h"
#include "platform/NativePath.h"

#include <QFileInfo>
#include <QJsonDocument>

#include <fcntl.h>
#include <sys/stat.h>

TranscriptDocument transcriptOf(const QString &folderPath, const QString &title, const QDateTime &updatedAt)
{
    TranscriptDocument transcript;
    transcript.recordingFolderPath = folderPath;
    transcript.title = title;
    transcript.createdAt = updatedAt.addSecs(-3600);
    transcript.updatedAt = updatedAt;
    transcript.body = QStringLiteral("[00:00] Speaker 1\nGood morning, everyone.\n\n[00:05] Speaker 2\nLet us begin.");
    // The names must match the speaker lines in the body above, or the slots would belong to
    // nobody who speaks there.
    transcript.speakerPaletteSlots = {{QStringLiteral("Speaker 1"), 0}, {QStringLiteral("Speaker 2"), 1}};
    return transcript;
}

ReviewMediaSource audioReviewSource(const QString &originalPath, const QString &relativePath)
{
    ReviewMediaSource source;
    // The id is made from the kind and the relative path alone, so originalPath has no part in it.
    source.id = ReviewMediaSource::stableID(RecordingAssetKind::audio, relativePath);
    source.originalPath = originalPath;
    source.relativePath = relativePath;
    source.fileName = QFileInfo(relativePath).fileName();
    source.sourceCount = 1;
    return source;
}

bool writeTranscriptFile(const QString &path, const TranscriptDocument &transcript)
{
    return writeFileAtomically(path, QJsonDocument(transcript.toJson()).toJson(QJsonDocument::Indented)).has_value();
}

bool setModificationTime(const QString &path, const QDateTime &time)
{
    const qint64 milliseconds = time.toMSecsSinceEpoch();
    // The first entry is the access time, which UTIME_OMIT leaves as it is. The second splits the
    // milliseconds: 1500 becomes 1 s and 500,000,000 ns.
    const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT},
                               {.tv_sec = milliseconds / 1000, .tv_nsec = milliseconds % 1000 * 1000000}};
    return ::utimensat(AT_FDCWD, nativePath(path).constData(), times, 0) == 0;
}
