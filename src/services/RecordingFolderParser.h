#pragma once

#include "models/Error.h"
#include "models/MeetingRecording.h"
#include "models/RecordingAsset.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class MediaDurationCache;

enum class RecordingFolderParserError { notAFolder, noRecordingFiles, unreadableFolder };

QString describe(RecordingFolderParserError error);

// Turns a folder the user chose into meeting recordings. It only reads the file system, blocking on the disk
// and on media files, so callers run it in a background task. It holds no state of its own: any number of
// parses may run at once. Given a duration cache, it reads a media file's duration only when the cache does not
// know the file as it is now, and saves what it read there at the end of each parse.
//
// Hidden entries (a name starting with ".") are skipped everywhere, and an entry is a folder or a regular
// file only by its own flags: a symbolic link is neither, and is never followed. Only the chosen folder itself
// may be a link to a folder; it is followed. An entry that is gone by the time it is looked at (removed or
// renamed meanwhile), has a name that is not UTF-8, or lies deeper than a path can reach is passed over like
// a file that is no recording, so one odd entry never fails the whole folder.
class RecordingFolderParser {
public:
    RecordingFolderParser() = default;
    explicit RecordingFolderParser(std::shared_ptr<MediaDurationCache> durations);

    // The chosen folder as one meeting when a recognised file lies directly in it; otherwise one meeting per
    // subfolder that holds recognised files, newest subfolder first. Fails when the path is no folder, when
    // nothing is recognised, or with the file system's own error; never with a partial result.
    Result<QList<MeetingRecording>> recordings(const QString &folderPath) const;

private:
    static Result<bool> containsRecordingFilesDirectly(const QString &folderPath);
    static Result<bool> containsRecordingFilesRecursively(const QString &folderPath);
    static Result<MeetingRecording> recording(const QString &folderPath);
    // The meeting's files in listing order; only chains of "audio record" folders are entered.
    static Result<QList<RecordingAsset>> recordingAssets(const QString &folderPath);
    static RecordingAssetKind classify(const QString &filePath, const QString &rootPath);
    std::optional<double> durationSeconds(const QString &filePath, RecordingAssetKind kind) const;
    // The durations of the meetings' audio and video files, read once every meeting has been listed.
    void readDurations(QList<MeetingRecording> &meetings) const;
    static QDateTime modificationDate(const QString &path);

    std::shared_ptr<MediaDurationCache> m_durations;
};
