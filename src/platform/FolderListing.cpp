#include "FolderListing.h"

#include "FileContents.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>

Result<QStringList> visibleEntryNames(const QString &folderPath)
{
    DIR *folder = ::opendir(QFile::encodeName(folderPath).constData());
    if (folder == nullptr)
        return std::unexpected(fileReadError(folderPath, errno));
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
        const QString name = QFile::decodeName(entry->d_name);
        if (QFile::encodeName(name) != entry->d_name)
            continue;
        names.append(name);
    }
    ::closedir(folder);
    if (readError != 0)
        return std::unexpected(fileReadError(folderPath, readError));
    std::ranges::sort(names);
    return names;
}
