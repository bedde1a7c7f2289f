/*
 * Reads a folder in one pass through `readdir` and hands its entries to a callback, from which one
 * caller builds a sorted list and the other a pair of sets. A listing that fails partway yields
 * the error alone; the names gathered so far are dropped.
 */
#include "platform/FolderListing.h"

#include "platform/FileContents.h"
#include "platform/NativePath.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>

namespace {

// Calls `found` with each entry's name but "." and "..", and its type as the listing reports it (`DT_UNKNOWN`
// where the file system does not say).
template<typename Found>
VoidResult listEntries(const QString &folderPath, bool includeHidden, Found found)
{
    DIR *folder = ::opendir(nativePath(folderPath).constData());
    if (folder == nullptr)
        return std::unexpected(fileReadError(folderPath, errno));
    int readError = 0;
    for (;;) {
        // A null from `readdir` means either the end or a failure, and only errno tells them
        // apart, so it is cleared before each call.
        errno = 0;
        const dirent *entry = ::readdir(folder);
        if (entry == nullptr) {
            readError = errno;
            break;
        }
        const char *name = entry->d_name;
        // ".cache" passes only with `includeHidden`, ".." never, while "..." counts as an ordinary
        // hidden name.
        if (name[0] == '.' && (!includeHidden || name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        found(pathFromNative(name), entry->d_type);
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
    const auto note = [&](QString name, unsigned char) { names.append(std::move(name)); };
    if (VoidResult listed = listEntries(folderPath, false, note); !listed)
        return std::unexpected(listed.error());
    std::ranges::sort(names);
    return names;
}

Result<FolderEntryNames> folderEntryNames(const QString &folderPath)
{
    FolderEntryNames entries;
    const auto note = [&](QString name, unsigned char type) {
        // Copied in before the move below empties `name`.
        if (type != DT_REG && type != DT_DIR)
            entries.unsureNames.insert(name);
        entries.names.insert(std::move(name));
    };
    if (VoidResult listed = listEntries(folderPath, true, note); !listed)
        return std::unexpected(listed.error());
    return entries;
}
