#include "platform/ApplicationSettingsFile.h"

#include "platform/ApplicationSupport.h"
#include "platform/FileContents.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Read from the end, so a large file is not read twice.
bool endsMidLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    char last = '\n';
    return file.seek(file.size() - 1) && file.getChar(&last) && last != '\n';
}

// Its size says nothing: the settings remember every recording of the watched folders, and a file this
// application wrote is never too large for it to read.
bool isDamaged(const QString &path, const std::function<bool(const QSettings &)> &holdsTruncatedValue)
{
    const QFileInfo file(path);
    if (!file.exists())
        return false;
    if (!file.isFile() || endsMidLine(path))
        return true;
    // A settings object that nothing writes to only reads the file, at its first question.
    const QSettings settings(path, QSettings::IniFormat);
    (void)settings.allKeys();
    return settings.status() != QSettings::NoError || (holdsTruncatedValue && holdsTruncatedValue(settings));
}

} // namespace

QString applicationSettingsPath()
{
    // Where QSettings looks, worked out without a QSettings object: making one reads the file.
    return QDir(settingsFolder()).filePath(QStringLiteral("Quorvane/Quorvane.conf"));
}

std::optional<QString> prepareApplicationSettingsFile(const std::function<bool(const QSettings &)> &holdsTruncatedValue,
                                                      const QString &path)
{
    std::optional<QString> notice;
    if (isDamaged(path, holdsTruncatedValue)) {
        const QString aside = unreadableFileAsideName(path);
        if (QFile::rename(path, aside))
            notice = QStringLiteral("The settings file was damaged, so Quorvane started with fresh settings. The "
                                    "damaged file was kept as “%1”.")
                         .arg(aside);
        else
            notice = QStringLiteral("The settings file “%1” is damaged, so Quorvane started without the settings it "
                                    "holds.")
                         .arg(path);
    }

    // QSettings replaces the file with one of the same access, so a private file stays private.
    if (!ensureFolder(QFileInfo(path).absolutePath()))
        return notice;
    // Not waiting for a reader, should a pipe that could not be moved aside stand there.
    const int descriptor =
        ::open(nativePath(path).constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor >= 0) {
        ::fchmod(descriptor, S_IRUSR | S_IWUSR);
        ::close(descriptor);
    }
    return notice;
}
