#include "ApplicationSupport.h"

#include <QDir>
#include <QStandardPaths>

QString applicationSupportFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir(base).filePath(QStringLiteral("Quorvane"));
}
