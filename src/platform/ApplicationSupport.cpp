#include "ApplicationSupport.h"

#include "FileContents.h"

#include <QDir>
#include <QStandardPaths>

QString applicationSupportFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir(base).filePath(QStringLiteral("Quorvane"));
}

Result<QString> archiveFolder(const std::optional<QString> &override)
{
    const QString folder = override.value_or(applicationSupportFolder());
    if (VoidResult created = ensureFolder(folder); !created)
        return std::unexpected(created.error());
    return folder;
}
