#include "platform/FolderNameCache.h"

#include "platform/FileContents.h"
#include "platform/NativePath.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

// The coarsest clock a local or network file system stamps changes with (FAT's is two seconds): a change this
// recent may share its stamp with the next one.
constexpr qint64 stampResolutionSeconds = 2;

} // namespace

Result<FolderEntryNames> FolderNameCache::entryNames(const QString &folderPath)
{
    struct stat status {};
    if (::stat(nativePath(folderPath).constData(), &status) != 0)
        return std::unexpected(fileReadError(folderPath, errno));
    const FolderStamp stamp{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_ctim.tv_sec),
                            qint64(status.st_ctim.tv_nsec)};
    {
        const std::lock_guard lock(m_mutex);
        const auto kept = m_listings.constFind(folderPath);
        if (kept != m_listings.constEnd() && kept->stamp == stamp)
            return kept->entries;
    }
    // Listed without the lock: a large folder takes milliseconds, and other folders need not wait.
    Result<FolderEntryNames> entries = folderEntryNames(folderPath);
    const std::lock_guard lock(m_mutex);
    if (entries && stamp.changeSeconds < m_clock() - stampResolutionSeconds)
        m_listings.insert(folderPath, Listing{stamp, *entries});
    else
        m_listings.remove(folderPath);
    return entries;
}
