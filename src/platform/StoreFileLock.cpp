#include "platform/StoreFileLock.h"

#include "platform/NativePath.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace {

// One mutex per stored file for the life of the process; a process keeps only a handful of stored files.
std::mutex &mutexFor(const QString &storedFile)
{
    static std::mutex registryLock;
    static std::map<QString, std::mutex> mutexes;
    const std::lock_guard guard(registryLock);
    return mutexes[QDir::cleanPath(QFileInfo(storedFile).absoluteFilePath())];
}

} // namespace

StoreFileLock::StoreFileLock(const QString &storedFile)
    : m_threads(mutexFor(storedFile))
{
}

StoreFileLock::StoreFileLock(StoreFileLock &&other) noexcept
    : m_threads(std::move(other.m_threads))
    , m_lockFile(std::exchange(other.m_lockFile, -1))
{
}

StoreFileLock::~StoreFileLock()
{
    // Closing the lock file releases its lock, before the mutex lets the next thread of this process in.
    if (m_lockFile >= 0)
        ::close(m_lockFile);
}

StoreFileLock StoreFileLock::forReading(const QString &storedFile)
{
    return StoreFileLock(storedFile);
}

Result<StoreFileLock> StoreFileLock::forChanging(const QString &storedFile)
{
    StoreFileLock lock(storedFile);
    const QFileInfo stored(storedFile);
    const auto failure = [&](int errorCode) {
        return std::unexpected(Error::fileSystem(QStringLiteral("“%1” could not be locked: %2")
                                                     .arg(stored.fileName(), QString::fromLocal8Bit(std::strerror(errorCode)))));
    };
    const QString lockPath = stored.absolutePath() + QStringLiteral("/.") + stored.fileName() + QStringLiteral(".lock");
    lock.m_lockFile = ::open(nativePath(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock.m_lockFile < 0)
        return failure(errno);
    while (::flock(lock.m_lockFile, LOCK_EX) != 0) {
        if (errno != EINTR)
            return failure(errno);
    }
    return lock;
}
