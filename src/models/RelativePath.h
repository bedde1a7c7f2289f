#pragma once

#include <QString>

// The file's path below the folder with "/" separators, both paths cleaned of "." and ".." first and compared
// component by component, so that "/meetings/a" does not contain "/meetings/ab/x.m4a"; the bare file name for
// a file outside the folder.
QString relativePathWithin(const QString &filePath, const QString &folderPath);
