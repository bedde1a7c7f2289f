#pragma once

#include "models/Error.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The text that identifies a file or folder for as long as it exists, even across renames and moves within
// its file system: "device:inode:birth-time", or "device:inode" where no birth time is reported, so that a
// reused inode reads as a new identity. Only ever compared and hashed. None when the path cannot be examined.
std::optional<QString> fileIdentity(const QString &path);

// A file's identity and its content modification date, read in one call so that both describe the same
// moment of the file. Both are none when the path cannot be examined; the date alone is none when the file
// system reports none.
struct FileIdentityAndDate {
    std::optional<QString> identity;
    std::optional<QDateTime> modified;
};

FileIdentityAndDate fileIdentityAndModificationDate(const QString &path);

// What tells one version of a file from another without reading it: its identity, its size and its content
// modification time to the nanosecond. A file written over in place keeps its identity but not its time; one
// replaced by another (a copy renamed over it) has a new identity whatever its size and time. Only ever compared.
struct FileVersion {
    QString identity;
    qint64 byteCount = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;

    bool operator==(const FileVersion &) const = default;
};

// The version of the entry itself (a symbolic link is not followed); none when the path cannot be examined.
std::optional<FileVersion> fileVersion(const QString &path);

// A file time as the system reports it (seconds and nanoseconds since 1970), to the millisecond, in UTC.
QDateTime dateOfFileTime(qint64 seconds, qint64 nanoseconds);

// The content modification date of the file a path leads to, symbolic links followed; the file system's
// error when it cannot be examined.
Result<QDateTime> fileModificationDate(const QString &path);

// The same, or none when nothing is there any more (see `isGoneError`): a file listed a moment ago may have
// been removed since.
Result<std::optional<QDateTime>> existingFileModificationDate(const QString &path);

// Whether the path leads to anything, symbolic links followed.
bool pathExists(const QString &path);
// Whether the path leads to a folder, symbolic links followed.
bool isFolder(const QString &path);

// Whether an entry that a path led to a moment ago is gone, by the error (errno) of a call that examined it:
// it was removed or renamed, a folder on its way was, or the path is too long for the system to name.
bool isGoneError(int errorCode);
