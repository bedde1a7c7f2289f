#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

Result<QString> privateTemporaryFolder()
{
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("Quorvane-%1").arg(::getuid()));
    const QByteArray nativePath = QFile::encodeName(path);
    if (::mkdir(nativePath.constData(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(Error::fileSystem(QStringLiteral("The temporary folder “%1” could not be created: %2")
                                                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)))));

    // Someone else may have made the name first in a shared temporary folder, or left a link there.
    struct stat status {};
    if (::lstat(nativePath.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid() ||
        (status.st_mode & 077) != 0)
        return std::unexpected(
            Error::fileSystem(QStringLiteral("The temporary folder “%1” is not private to this user.").arg(path)));
    return path;
}
