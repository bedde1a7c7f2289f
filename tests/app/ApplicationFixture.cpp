/*
 * Gives each test an application with surroundings of its own: a home folder, a session bus, a
 * notification server and a settings file. The constructor redirects the settings before anything
 * else here uses them, and the two Whisper helpers rely on that when they save a configuration
 * through a default QSettings.
 */
#include "ApplicationFixture.h"

#include "MediaFixtures.h"
#include "RealWhisperTool.h"
#include "platform/ApplicationSupport.h"
#include "services/WhisperSettingsStore.h"
#include "views/frame/WatchedRecordingNotificationRouter.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

ApplicationFixture::ApplicationFixture()
{
    // EXPECT rather than ASSERT, which returns from the function and so cannot be used in a
    // constructor.
    EXPECT_TRUE(home.isValid());
    EXPECT_TRUE(bus.isRunning());
    EXPECT_TRUE(notificationServer.isRegistered());
    // The application reads the user's own settings file; each test gets a new one below its home.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath(QStringLiteral(".config")));
    // The router lives as long as the process: nothing a test before left there may reach this one.
    WatchedRecordingNotificationRouter::shared().takePendingRecordingID();
}

std::unique_ptr<QuorvaneApp> ApplicationFixture::makeApp()
{
    // Reads the fixture's members at the time of the call, so a test changes the feed, port or
    // interval before it.
    return std::make_unique<QuorvaneApp>(QuorvaneApp::Environment{
        .sessionBus = bus.connect(QStringLiteral("application")),
        .updateFeedURL = updateFeedURL,
        .platformPort = platformPort,
        .watchInterval = watchInterval,
    });
}

QString ApplicationFixture::archive() const
{
    return applicationSupportFolder();
}

QString ApplicationFixture::englishModelPath() const
{
    return QDir(archive()).filePath(QStringLiteral("Models/") + fileName(WhisperModel::fastEnglish));
}

void ApplicationFixture::useWhisperStandIn() const
{
    const QString model = englishModelPath();
    // 4 + 60 = 64 bytes, written to the very path saved as the model below.
    writeTextFile(model, QByteArray("lmgg") + QByteArray(60, '\x01'));
    QSettings settings;
    WhisperSettingsStore(settings).save({.executablePath = whisperStandInPath(),
                                         .modelPath = model,
                                         .libraryDirectoryPath = {},
                                         .backendDirectoryPath = {},
                                         .model = WhisperModel::fastEnglish});
}

// Shares its model path and settings with useWhisperStandIn(), so a test picks one of the two.
void ApplicationFixture::useRealWhisper() const
{
    const QString model = englishModelPath();
    writeWeightlessWhisperModel(model, WhisperModel::fastEnglish);
    QSettings settings;
    WhisperSettingsStore(settings).save(realWhisperConfiguration(model, WhisperModel::fastEnglish));
}
