#pragma once

#include <QString>

#include <optional>

// The text that identifies a file or folder for as long as it exists, even across renames and moves within
// its file system: "device:inode:birth-time", or "device:inode" where no birth time is reported, so that a
// reused inode reads as a new identity. Only ever compared and hashed. None when the path cannot be examined.
std::optional<QString> fileIdentity(const QString &path);
