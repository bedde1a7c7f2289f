#pragma once

#include "platform/NativePath.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <system_error>

// The entries below a folder whose names hold U+FFFD, as Qt's decoding of a name that is not UTF-8 writes them
// back: a folder made beside the one the environment named. Listed by their bytes, since Qt would decode every
// name that is not UTF-8 to U+FFFD too.
inline QStringList decodedNamesBelow(const QString &folder)
{
    QStringList found;
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(std::string(nativePath(folder).constData()), error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().native();
        if (name.find("\xEF\xBF\xBD") != std::string::npos)
            found.append(pathFromNative(entry->path().native()));
    }
    return found;
}
