#pragma once

#include "models/Error.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The names of a folder's visible entries (hidden ones, whose names start with ".", are left out), sorted by
// name: the kernel lists them in an order of its own that differs between file systems. A name that is not
// valid UTF-8 is listed in the text form that leads back to its bytes (see `pathFromNative`). A folder that
// cannot be opened or read is the file system's error.
Result<QStringList> visibleEntryNames(const QString &folderPath);

// The names of all of a folder's entries, hidden ones too, for asking whether a name is there without a look
// at each file; and among them those that may lead nowhere: symbolic links, and entries whose type the file
// system does not tell in a listing. The others, files and folders, are there for as long as the folder is
// unchanged. Names and the folder's errors are as for `visibleEntryNames`.
struct FolderEntryNames {
    QSet<QString> names;
    QSet<QString> unsureNames;
};

Result<FolderEntryNames> folderEntryNames(const QString &folderPath);
