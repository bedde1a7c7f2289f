#include "platform/ApplicationSupport.h"

#include "platform/FileContents.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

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
    // An archive folder made before folders were made private would otherwise stay open to every local user.
    const QByteArray nativeFolder = nativePath(folder);
    struct stat status {};
    if (::stat(nativeFolder.constData(), &status) == 0 && status.st_uid == ::getuid() && (status.st_mode & 077) != 0)
        ::chmod(nativeFolder.constData(), status.st_mode & 07700);
    return folder;
}
