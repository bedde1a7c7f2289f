#include "platform/TemporaryFolder.h"

#include "platform/NativePath.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isPrivateFolder(const QString &path)
{
    struct stat status {};
    return ::lstat(nativePath(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

Error notPrivate(const QString &path)
{
    return Error::fileSystem(QStringLiteral("The temporary folder “%1” is not private to this user.").arg(path));
}

// Ours below the runtime folder, made when missing; none when there is no private runtime folder.
std::optional<Result<QString>> runtimeFolder()
{
    const QString runtime = pathFromNative(qgetenv("XDG_RUNTIME_DIR"));
    if (!QDir::isAbsolutePath(runtime) || !isPrivateFolder(runtime))
        return std::nullopt;
    const QString path = QDir(runtime).filePath(QStringLiteral("Quorvane"));
    if (::mkdir(nativePath(path).constData(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(Error::fileSystem(QStringLiteral("The temporary folder “%1” could not be created: %2")
                                                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)))));
    if (!isPrivateFolder(path))
        return std::unexpected(notPrivate(path));
    // Its paths go to child programs and Qt's file classes, which would not reach a folder whose name is not UTF-8.
    return qtReachableFolder(path);
}

// Made with a name of mkdtemp's choosing the first time it is asked for below the current temporary folder, and
// removed with everything in it when the process ends.
Result<QString> freshTemporaryFolder()
{
    static std::mutex lock;
    static QHash<QString, std::shared_ptr<QTemporaryDir>> made;
    const std::lock_guard guard(lock);
    // As the environment names it: Qt's own answer decodes the name, which leads elsewhere when it is not UTF-8.
    const QString named = pathFromNative(qgetenv("TMPDIR"));
    const QString system = QDir::isAbsolutePath(named) ? QDir::cleanPath(named) : QStringLiteral("/tmp");
    const QString parent = qtReachableFolder(system);
    std::shared_ptr<QTemporaryDir> &folder = made[parent];
    if (!folder || !folder->isValid())
        folder = std::make_shared<QTemporaryDir>(QDir(parent).filePath(QStringLiteral("Quorvane-XXXXXX")));
    if (!folder->isValid())
        return std::unexpected(Error::fileSystem(
            QStringLiteral("A temporary folder could not be created in “%1”: %2").arg(system, folder->errorString())));
    if (!isPrivateFolder(folder->path()))
        return std::unexpected(notPrivate(folder->path()));
    return folder->path();
}

} // namespace

Result<QString> privateTemporaryFolder()
{
    if (std::optional<Result<QString>> runtime = runtimeFolder())
        return std::move(*runtime);
    return freshTemporaryFolder();
}
