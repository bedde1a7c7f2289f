/*
 * Gives a file's path below a folder by splitting both cleaned paths into components and dropping
 * the folder's from the front.
 */
#include "models/RelativePath.h"

#include <QDir>
#include <QStringList>

#include <algorithm>

namespace {

QStringList pathComponents(const QString &path)
{
    return QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

QString relativePathWithin(const QString &filePath, const QString &folderPath)
{
    const QStringList file = pathComponents(filePath);
    const QStringList folder = pathComponents(folderPath);
    // The size check keeps std::equal from reading past a shorter file path. Two equal paths leave
    // no components and give an empty text.
    if (file.size() >= folder.size() && std::equal(folder.cbegin(), folder.cend(), file.cbegin()))
        return file.mid(folder.size()).join(QLatin1Char('/'));
    return file.isEmpty() ? QString() : file.last();
}
