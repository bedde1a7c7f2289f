#pragma once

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
