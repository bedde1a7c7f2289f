#include "FileIdentity.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

std::optional<QString> fileIdentity(const QString &path)
{
    return fileIdentityAndModificationDate(path).identity;
}

FileIdentityAndDate fileIdentityAndModificationDate(const QString &path)
{
    struct statx status {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW,
                STATX_INO | STATX_BTIME | STATX_MTIME, &status) != 0)
        return {};

    const QString device = QStringLiteral("%1,%2").arg(status.stx_dev_major).arg(status.stx_dev_minor);
    QString identity = device + QLatin1Char(':') + QString::number(status.stx_ino);
    if (status.stx_mask & STATX_BTIME)
        identity += QStringLiteral(":%1.%2").arg(status.stx_btime.tv_sec).arg(status.stx_btime.tv_nsec, 9, 10, QLatin1Char('0'));

    FileIdentityAndDate result{.identity = identity, .modified = std::nullopt};
    if (status.stx_mask & STATX_MTIME)
        result.modified = QDateTime::fromMSecsSinceEpoch(
            static_cast<qint64>(status.stx_mtime.tv_sec) * 1000 + status.stx_mtime.tv_nsec / 1000000, Qt::UTC);
    return result;
}
