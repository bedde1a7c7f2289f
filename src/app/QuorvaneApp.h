#pragma once

#include "app/UpdateController.h"
#include "models/WhisperModel.h"
#include "platform/ApplicationResources.h"
#include "services/WhisperSettingsStore.h"

#include <QDBusConnection>
#include <QObject>
#include <QSettings>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class ApplicationMenus;
class DesktopPlatformPort;
class MainWindow;
class QuorvaneAppDelegate;
class RecordingNotificationService;
class RecordingWorkspaceViewModel;
class SettingsWindow;
class WorkspacePlatformPort;

// The application: builds every store and service once, in a fixed order, hands them to the one view model
// that all windows share, and starts the update check; then declares the main window with its menus and the
// settings window, and routes a clicked notification to its recording.
//
// Building it touches no file before the view model's own start-up reads the stored state, and starts no
// background work: the main window starts that when it first appears. Destroying it cancels every running
// job and returns only once the workers have stopped, so no whisper tool outlives the application.
class QuorvaneApp final : public QObject {
    Q_OBJECT

public:
    // What tests point elsewhere; the defaults are the desktop's own.
    struct Environment {
        // Where the notification server and the file manager are reached.
        QDBusConnection sessionBus = QDBusConnection::sessionBus();
        QUrl updateFeedURL = UpdateController::defaultFeedURL;
        // Where choosers and the hand-on menu come from; none: the desktop's own, modal to the main window.
        std::shared_ptr<WorkspacePlatformPort> platformPort;
        // How often the watched folders are checked; none: the workspace's own pace.
        std::optional<std::chrono::milliseconds> watchInterval;
        // The folder that holds the application's own whisper tool, and where missing models come from.
        QString resourceFolder = applicationResourceFolder();
        QUrl modelHubURL = defaultModelHubURL();
    };

    // Names the application for its settings, its desktop entry and its windows' icon, and has its style draw
    // controls whose edges can be seen; call once, before building the application.
    static void describeApplication();

    // On the desktop's own session bus, checking our release feed.
    QuorvaneApp();
    explicit QuorvaneApp(Environment environment, QObject *parent = nullptr);
    ~QuorvaneApp() override;

    QuorvaneApp(const QuorvaneApp &) = delete;
    QuorvaneApp &operator=(const QuorvaneApp &) = delete;

    RecordingWorkspaceViewModel &viewModel() const { return *m_viewModel; }
    UpdateController &updaterController() { return m_updaterController; }
    RecordingNotificationService &notificationService() const { return *m_notificationService; }
    MainWindow &mainWindow() const { return *m_mainWindow; }
    SettingsWindow &settingsWindow() const { return *m_settingsWindow; }
    ApplicationMenus &menus() const { return *m_menus; }

    // Shows the main window, or brings it back to the front.
    void showMainWindow();
    // Opens the one settings window, or brings it back to the front.
    void showSettings();

private:
    // Set before the settings are first read: what the start-up alert says about a damaged settings file.
    std::optional<QString> m_settingsFileNotice;
    // The user's settings, read and written by the stores that keep their state there.
    QSettings m_settings;
    WhisperSettingsStore m_whisperSettingsStore{m_settings};
    std::shared_ptr<RecordingNotificationService> m_notificationService;
    std::shared_ptr<DesktopPlatformPort> m_desktopPlatformPort;
    std::unique_ptr<RecordingWorkspaceViewModel> m_viewModel;
    UpdateController m_updaterController;
    std::unique_ptr<QuorvaneAppDelegate> m_appDelegate;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    std::unique_ptr<ApplicationMenus> m_menus;
};
