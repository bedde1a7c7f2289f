#include "FolderListing.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace {

Error listingError(const QString &folderPath, int code)
{
    return Error::fileSystem(QStringLiteral("“%1” could not be read: %2")
                                 .arg(QFileInfo(folderPath).fileName(), QString::fromLocal8Bit(std::strerror(code))));
}

} // namespace

Result<QStringList> visibleEntryNames(const QString &folderPath)
{
    DIR *folder = ::opendir(QFile::encodeName(folderPath).constData());
    if (folder == nullptr)
        return std::unexpected(listingError(folderPath, errno));
    QStringList names;
    int readError = 0;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(folder);
        if (entry == nullptr) {
            readError = errno;
            break;
        }
        if (entry->d_name[0] == '.')
            continue; // hidden, and the "." and ".." entries
        names.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(folder);
    if (readError != 0)
        return std::unexpected(listingError(folderPath, readError));
    std::ranges::sort(names);
    return names;
}
