#pragma once

#include "FakeNotificationServer.h"
#include "PrivateSessionBus.h"
#include "WhisperStandIn.h"
#include "app/QuorvaneApp.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class WorkspacePlatformPort;

// The application in a home folder of its own (its settings, archive and models below it) with a private
// session bus that has a notification server on it, so nothing reaches the desktop the tests run on.
class ApplicationFixture {
public:
    ApplicationFixture();

    std::unique_ptr<QuorvaneApp> makeApp();

    // Our per-user data folder below the private home.
    QString archive() const;
    // Makes the whisper stand-in the configured tool, with an installed English model beside it.
    void useWhisperStandIn() const;
    // Makes the whisper-cli this build made the configured tool, with a weightless English model installed.
    void useRealWhisper() const;

    // Where the English model is installed, below the private home.
    QString englishModelPath() const;

    QTemporaryDir home;
    ScopedEnvironment homeVariable{"HOME", QFile::encodeName(home.path())};
    ScopedEnvironment dataHome{"XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share")))};
    ScopedEnvironment configurationHome{"XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config")))};
    PrivateSessionBus bus;
    FakeNotificationServer notificationServer{bus.connect(QStringLiteral("notification-server"))};
    // By default a local port where nothing answers.
    QUrl updateFeedURL = QUrl(QStringLiteral("http://127.0.0.1:9/latest.json"));
    // By default the desktop's own choosers and the workspace's own pace of watching.
    std::shared_ptr<WorkspacePlatformPort> platformPort;
    std::optional<std::chrono::milliseconds> watchInterval;
};
