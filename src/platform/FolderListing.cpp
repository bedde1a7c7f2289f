#include "platform/FolderListing.h"

#include "platform/FileContents.h"
#include "platform/NativePath.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>

namespace {

// Calls `found` with each entry's name but "." and "..".
template<typename Found>
VoidResult listEntries(const QString &folderPath, bool includeHidden, Found found)
{
    DIR *folder = ::opendir(nativePath(folderPath).constData());
    if (folder == nullptr)
        return std::unexpected(fileReadError(folderPath, errno));
    int readError = 0;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(folder);
        if (entry == nullptr) {
            readError = errno;
            break;
        }
        const char *name = entry->d_name;
        if (name[0] == '.' && (!includeHidden || name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        found(pathFromNative(name));
    }
    ::closedir(folder);
    if (readError != 0)
        return std::unexpected(fileReadError(folderPath, readError));
    return {};
}

} // namespace

Result<QStringList> visibleEntryNames(const QString &folderPath)
{
    QStringList names;
    if (VoidResult listed = listEntries(folderPath, false, [&](QString name) { names.append(std::move(name)); });
        !listed)
        return std::unexpected(listed.error());
    std::ranges::sort(names);
    return names;
}

Result<QSet<QString>> entryNameSet(const QString &folderPath)
{
    QSet<QString> names;
    if (VoidResult listed = listEntries(folderPath, true, [&](QString name) { names.insert(std::move(name)); });
        !listed)
        return std::unexpected(listed.error());
    return names;
}
