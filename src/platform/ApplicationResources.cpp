#include "ApplicationResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString applicationResourcesFolder()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString installed = QDir::cleanPath(programFolder.filePath(QStringLiteral("../share/quorvane")));
    if (QFileInfo(installed).isDir())
        return installed;
    return programFolder.filePath(QStringLiteral("resources"));
}
