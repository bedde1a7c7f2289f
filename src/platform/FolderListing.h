#pragma once

#include "Error.h"

#include <QString>
#include <QStringList>

// The names of a folder's visible entries (hidden ones, whose names start with ".", are left out), sorted by
// name: the kernel lists them in an order of its own that differs between file systems. A folder that cannot
// be opened or read is the file system's error.
Result<QStringList> visibleEntryNames(const QString &folderPath);
