/*
 * Examines paths through the kernel's status calls and turns the answers into identities, versions
 * and dates. Identities and versions come from `statx` on the entry itself, so a symbolic link is
 * described as a link; dates asked for alone, existence and the folder test go through `stat`,
 * which follows links. Values returned together come from a single call and so describe one
 * moment. Nothing is kept between calls.
 */
#include "platform/FileIdentity.h"

#include "platform/FileContents.h"
#include "platform/NativePath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

std::optional<QString> fileIdentity(const QString &path)
{
    return fileIdentityAndModificationDate(path).identity;
}

namespace {

// The entry's own status, with what its identity is made of and whatever else is asked for.
std::optional<struct statx> entryStatus(const QString &path, unsigned int mask)
{
    struct statx status {};
    // Inode and birth time are asked for on every call, since `identityText` needs them; `mask`
    // adds what the caller reads besides.
    if (::statx(AT_FDCWD, nativePath(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME | mask,
                &status) != 0)
        return std::nullopt;
    return status;
}

QString identityText(const struct statx &status)
{
    const QString device = QStringLiteral("%1,%2").arg(status.stx_dev_major).arg(status.stx_dev_minor);
    QString identity = device + QLatin1Char(':') + QString::number(status.stx_ino);
    // The bit is clear when the file system gives no birth time. Nanoseconds are padded to nine
    // digits: 5 s and 42 ns give ":5.000000042".
    if (status.stx_mask & STATX_BTIME)
        identity += QStringLiteral(":%1.%2").arg(status.stx_btime.tv_sec).arg(status.stx_btime.tv_nsec, 9, 10, QLatin1Char('0'));
    return identity;
}

} // namespace

FileIdentityAndDate fileIdentityAndModificationDate(const QString &path)
{
    const std::optional<struct statx> status = entryStatus(path, STATX_MTIME);
    if (!status)
        return {};
    FileIdentityAndDate result{.identity = identityText(*status), .modified = std::nullopt};
    if (status->stx_mask & STATX_MTIME)
        result.modified = dateOfFileTime(status->stx_mtime.tv_sec, status->stx_mtime.tv_nsec);
    return result;
}

std::optional<FileVersion> fileVersion(const QString &path)
{
    const std::optional<struct statx> status = entryStatus(path, STATX_SIZE | STATX_MTIME);
    if (!status)
        return std::nullopt;
    return FileVersion{
        .identity = identityText(*status),
        .byteCount = static_cast<qint64>(status->stx_size),
        .modifiedSeconds = status->stx_mtime.tv_sec,
        .modifiedNanoseconds = status->stx_mtime.tv_nsec,
    };
}

QDateTime dateOfFileTime(qint64 seconds, qint64 nanoseconds)
{
    // Whole milliseconds only: 12 s and 345678901 ns become 12345 ms, so two changes within one
    // millisecond can give the same date, where `FileVersion` still tells them apart.
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + nanoseconds / 1000000, Qt::UTC);
}

namespace {

// The content modification date, or the errno of the failed call.
std::expected<QDateTime, int> modificationDateOrError(const QString &path)
{
    struct stat status {};
    if (::stat(nativePath(path).constData(), &status) != 0)
        return std::unexpected(errno);
    return dateOfFileTime(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
}

} // namespace

Result<QDateTime> fileModificationDate(const QString &path)
{
    const std::expected<QDateTime, int> modified = modificationDateOrError(path);
    if (!modified)
        return std::unexpected(fileReadError(path, modified.error()));
    return *modified;
}

Result<std::optional<QDateTime>> existingFileModificationDate(const QString &path)
{
    const std::expected<QDateTime, int> modified = modificationDateOrError(path);
    if (modified)
        return *modified;
    // Only a vanished entry becomes none; a refusal such as EACCES stays an error, so that a
    // caller does not take an unreadable file for a removed one.
    if (isGoneError(modified.error()))
        return std::nullopt;
    return std::unexpected(fileReadError(path, modified.error()));
}

bool pathExists(const QString &path)
{
    struct stat status {};
    // Every failure reads as false, a dangling link and a folder on the way that may not be
    // searched included.
    return ::stat(nativePath(path).constData(), &status) == 0;
}

bool isFolder(const QString &path)
{
    struct stat status {};
    return ::stat(nativePath(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool isGoneError(int errorCode)
{
    return errorCode == ENOENT || errorCode == ENOTDIR || errorCode == ENAMETOOLONG;
}
