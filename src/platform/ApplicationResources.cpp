/*
 * Finds the resource folder from the executable's location, so a QCoreApplication must exist
 * first.
 */
#include "platform/ApplicationResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString applicationResourceFolder()
{
    const QDir executableFolder(QCoreApplication::applicationDirPath());
    // An executable in "/usr/bin" gives "/usr/share/quorvane".
    const QString installed = QDir::cleanPath(executableFolder.filePath(QStringLiteral("../share/quorvane")));
    if (QFileInfo(installed).isDir())
        return installed;
    return executableFolder.filePath(QStringLiteral("resources"));
}
