#include "platform/ApplicationSettingsFile.h"

#include "platform/ApplicationSupport.h"
#include "platform/FileContents.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// QSettings writes the general section first and its keys in the order of their names, so this key, never written
// again, stays the first line of the file however the keys change: a file without it is not one of ours.
const QString listsWrittenKeysKey = QStringLiteral(".listsWrittenKeys");
const QString writtenKeysKey = QStringLiteral("writtenKeys");
const QByteArray generalSection = QByteArrayLiteral("[General]\n");
const QByteArray listingKeys = QByteArrayLiteral(".listsWrittenKeys=true\nwrittenKeys=\n");

// Read from the end, so a large file is not read twice.
bool endsMidLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    char last = '\n';
    return file.seek(file.size() - 1) && file.getChar(&last) && last != '\n';
}

// The file's own keys: those of the files a settings object falls back on (the organization's, the system's) are
// not in it.
QStringList listedKeys(QSettings &settings)
{
    const bool fallbacks = settings.fallbacksEnabled();
    settings.setFallbacksEnabled(false);
    QStringList keys = settings.allKeys();
    settings.setFallbacksEnabled(fallbacks);
    keys.removeAll(listsWrittenKeysKey);
    keys.removeAll(writtenKeysKey);
    keys.sort();
    return keys;
}

// A file of ours that was emptied, or cut before its first key, holds no key at all.
bool lostWrittenKeys(const QSettings &settings)
{
    const QStringList keys = settings.allKeys();
    if (keys.isEmpty())
        return true;
    if (!keys.contains(listsWrittenKeysKey))
        return false;
    if (!keys.contains(writtenKeysKey))
        return true;
    const QStringList written = settings.value(writtenKeysKey).toStringList();
    return std::ranges::any_of(written, [&](const QString &key) { return !key.isEmpty() && !keys.contains(key); });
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
    return settings.status() != QSettings::NoError || lostWrittenKeys(settings)
        || (holdsTruncatedValue && holdsTruncatedValue(settings));
}

// A file of an older version, or one written by hand, gets the opening key and the list, so that a cut of it from
// now on is found too.
void listWrittenKeys(const QString &path)
{
    const Result<QByteArray> contents = readFileContents(path);
    if (!contents)
        return;
    {
        const QSettings settings(path, QSettings::IniFormat);
        if (settings.contains(listsWrittenKeysKey))
            return;
    }
    const QByteArray listed = contents->startsWith(generalSection)
        ? generalSection + listingKeys + contents->sliced(generalSection.size())
        : generalSection + listingKeys + '\n' + *contents;
    if (!writeFileAtomically(path, listed))
        return;
    QSettings settings(path, QSettings::IniFormat);
    (void)writeSettings(settings);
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
        if (const Result<QString> aside = setFileAside(path))
            notice = QStringLiteral("The settings file was damaged, so Quorvane started with fresh settings. The "
                                    "damaged file was kept as “%1”.")
                         .arg(*aside);
        else
            notice = QStringLiteral("The settings file “%1” is damaged, so Quorvane started without the settings it "
                                    "holds.")
                         .arg(path);
    }

    if (!QFileInfo::exists(path)) {
        // Written private: QSettings replaces the file with one of the same access.
        (void)writeFileAtomically(path, generalSection + listingKeys);
        return notice;
    }
    // Not waiting for a reader, should a pipe that could not be moved aside stand there.
    const int descriptor = ::open(nativePath(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fchmod(descriptor, S_IRUSR | S_IWUSR);
        ::close(descriptor);
    }
    // A damaged file that could not be set aside is left exactly as it is.
    if (!notice)
        listWrittenKeys(path);
    return notice;
}

VoidResult writeSettings(QSettings &settings)
{
    const QStringList keys = listedKeys(settings);
    if (settings.value(writtenKeysKey).toStringList() != keys)
        settings.setValue(writtenKeysKey, keys);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return {};
    return std::unexpected(
        Error::fileSystem(QStringLiteral("The settings could not be saved to “%1”.").arg(settings.fileName())));
}

VoidResult writeSettingsFile(const QString &path)
{
    QSettings settings(path, QSettings::IniFormat);
    return writeSettings(settings);
}
