/*
 * Points the process at a temporary home through environment variables, which must be set before
 * the application object exists.
 */
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

QTemporaryDir &prepareTestEnvironment()
{
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quorvane-test-home-XXXXXX"));
    // Returns with the environment untouched, so the caller has to check isValid() before it runs
    // anything that could write to the real home.
    if (!home.isValid())
        return home;
    const QByteArray homePath = QFile::encodeName(home.path());
    qputenv("HOME", homePath);
    qputenv("XDG_DATA_HOME", homePath + "/.local/share");
    qputenv("XDG_CONFIG_HOME", homePath + "/.config");
    qputenv("XDG_CACHE_HOME", homePath + "/.cache");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QStandardPaths::setTestModeEnabled(true);
    return home;
}

void nameTestApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
}
