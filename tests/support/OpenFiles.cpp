#include "OpenFiles.h"

#include "EventLoopWaiting.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool holdsFileWritten(const QString &folder, qint64 bytes)
{
    // Each open file of the process is a link in /proc/self/fd to where it lies, ending in " (deleted)" when
    // it has no name; its size is read through the link.
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    const QString prefix = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    for (const QString &descriptor : descriptors.entryList(QDir::Files | QDir::System)) {
        const QFileInfo open(descriptors.filePath(descriptor));
        if (open.symLinkTarget().startsWith(prefix) && open.size() >= bytes)
            return true;
    }
    return false;
}

} // namespace

bool waitForFileBeingWritten(const QString &folder, qint64 bytes, int timeoutMilliseconds)
{
    return waitUntil([&] { return holdsFileWritten(folder, bytes); }, timeoutMilliseconds);
}
