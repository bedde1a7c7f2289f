/*
 * Assembles the application's services, view model, windows and menus, and takes them down again
 * in a set order. The constructor goes from the bottom up: services are gathered into one
 * collaborators value, the view model is made from it, and the windows and menus are made on top
 * of the view model. The destructor goes the other way and then waits for the background workers.
 * The environment passed in can replace outside connections such as the update feed, the model
 * hub, the session bus and the platform port.
 */
#include "app/QuorvaneApp.h"

#include "app/ApplicationMenus.h"
#include "app/QuorvaneAppDelegate.h"
#include "platform/ApplicationSettingsFile.h"
#include "platform/ApplicationSupport.h"
#include "services/AutoTranscriptionQueueStore.h"
#include "services/MediaDurationCache.h"
#include "services/RecordingFolderParser.h"
#include "services/RecordingNotificationService.h"
#include "services/RecordingSourceStore.h"
#include "services/SampleArchiveProvider.h"
#include "services/TranscriptStore.h"
#include "services/URLSessionWhisperModelDownloader.h"
#include "services/WhisperProvisioner.h"
#include "services/WhisperResourceResolver.h"
#include "views/frame/DesktopPlatformPort.h"
#include "views/frame/MainWindow.h"
#include "views/frame/WatchedRecordingNotificationRouter.h"
#include "views/settings/SettingsWindow.h"
#include "views/widgets/ControlEdgeStyle.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"
#include "views/widgets/WindowActivation.h"
#include "workspace/BackgroundWork.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/ReviewMediaPlayer.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/WorkspaceCollaborators.h"

#include <QApplication>
#include <QIcon>
#include <QMenuBar>

// Must run before any QSettings object is created, because setPath has no effect on those that
// already exist.
void QuorvaneApp::describeApplication()
{
    // QSettings derives its default location from the organization and application names, so
    // changing either makes the application look for its settings elsewhere.
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    // Qt would find the settings in its own decoding of the configuration home's name: another folder, when the
    // name is not UTF-8.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, settingsFolder());
    // The notification service's own constant is used, so windows and notifications refer to the
    // same desktop entry.
    QGuiApplication::setDesktopFileName(RecordingNotificationService::desktopEntry);
    SymbolIcons::useDesktopIconTheme();
    ControlEdgeStyle::useForApplication();
    // The desktop theme's icon is preferred; the embedded image serves when the theme has none by
    // that name.
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("quorvane"), QIcon(QStringLiteral(":/quorvane.svg"))));
}

QuorvaneApp::QuorvaneApp()
    : QuorvaneApp(Environment{})
{
}

// The settings file's notice is taken here but can be shown only once the view model and its
// alerts exist, so it waits in a member until then.
QuorvaneApp::QuorvaneApp(Environment environment, QObject *parent)
    : QObject(parent)
    , m_settingsFileNotice(prepareApplicationSettingsFile(&RecordingSourceStore::holdsTruncatedSources))
    , m_updaterController(QVersionNumber::fromString(QStringLiteral(QUORVANE_VERSION)), environment.updateFeedURL)
{
    // Each collaborator is only constructed here; the first reads of stored state are the view model's.
    auto parser = std::make_shared<const RecordingFolderParser>(std::make_shared<MediaDurationCache>());
    auto store = std::make_shared<const TranscriptStore>();
    auto whisperProvisioner = std::make_shared<WhisperProvisioner>(
        WhisperResourceResolver(m_whisperSettingsStore, environment.resourceFolder), m_whisperSettingsStore,
        std::make_shared<URLSessionWhisperModelDownloader>(environment.modelHubURL));
    auto recordingSourceStore = std::make_shared<const RecordingSourceStore>(m_settings);
    auto sampleArchiveProvider = std::make_shared<const SampleArchiveProvider>();
    // Started now, so the first recording opened finds the media framework ready.
    ReviewMediaPlayer::prepareFramework();
    auto *playbackController = new ReviewPlaybackController(ReviewMediaPlayer::factory());
    auto autoTranscriptionQueueStore = std::make_shared<const AutoTranscriptionQueueStore>();
    // Held as a member as well as being passed to the view model, because the application delegate
    // below works on the same service.
    m_notificationService = std::make_shared<RecordingNotificationService>(environment.sessionBus);
    // A port given by the environment wins. The desktop port's member is set only when this
    // constructor makes its own, and its being null later tells the two cases apart.
    std::shared_ptr<WorkspacePlatformPort> platformPort = environment.platformPort;
    if (!platformPort) {
        m_desktopPlatformPort = std::make_shared<DesktopPlatformPort>(environment.sessionBus);
        platformPort = m_desktopPlatformPort;
    }

    // The designated fields must keep the order in which the struct declares them. The local
    // pointers are moved from and are empty afterwards, while the notification service is copied
    // because it is used again below.
    WorkspaceCollaborators collaborators{
        .parser = std::move(parser),
        .store = std::move(store),
        .whisperProvisioner = std::move(whisperProvisioner),
        .recordingSourceStore = std::move(recordingSourceStore),
        .recordingInboxScanner = nullptr,
        .sampleArchiveProvider = std::move(sampleArchiveProvider),
        .sourceArtifactParser = nullptr,
        .existingTranscriptImporter = nullptr,
        .recordingNotificationService = m_notificationService,
        .reviewMediaResolver = nullptr,
        .playbackController = playbackController,
        .autoTranscriptionQueueStore = std::move(autoTranscriptionQueueStore),
        .archiveHealthInspector = nullptr,
        .transcriptionServiceFactory = nullptr,
        .platformPort = std::move(platformPort),
    };
    // Without an interval from the environment, the collaborators keep their own default.
    if (environment.watchInterval)
        collaborators.watchInterval = *environment.watchInterval;
    m_viewModel = std::make_unique<RecordingWorkspaceViewModel>(std::move(collaborators));
    // Constructing the view model may already have left an error, and setting a message would
    // replace it. Both are therefore joined, the notice first: "A" and "B" become "A", a blank
    // line, then "B". The joined text is complete before the call, so replacing the message that
    // startupError refers to does not disturb it.
    if (m_settingsFileNotice) {
        StatusAlertsController &alerts = m_viewModel->statusAlerts();
        const std::optional<QString> &startupError = alerts.errorMessage();
        alerts.setErrorMessage(startupError ? *m_settingsFileNotice + QStringLiteral("\n\n") + *startupError
                                            : *m_settingsFileNotice);
    }

    m_updaterController.start();
    // The callback captures this object and not the window, which is created only a few lines
    // further down; the window pointer is read when the callback runs.
    m_appDelegate = std::make_unique<QuorvaneAppDelegate>(*m_notificationService,
                                                          WatchedRecordingNotificationRouter::shared(),
                                                          [this] { showMainWindow(); });

    Style::keepPlaceholderTextReadable();
    m_mainWindow = std::make_unique<MainWindow>(*m_viewModel);
    // The view model needs the port before there is a window, so the window is supplied
    // afterwards. A port from the environment is left as it came.
    if (m_desktopPlatformPort)
        m_desktopPlatformPort->setWindow(m_mainWindow.get());
    // The settings window works on the view model's own controllers, so it has to be destroyed
    // before the view model.
    m_settingsWindow = std::make_unique<SettingsWindow>(SettingsWindow::Controllers{
        .transcription = m_viewModel->transcription(),
        .recordings = m_viewModel->recordings(),
        .watching = m_viewModel->watching(),
        .autoTranscriptionQueue = m_viewModel->autoTranscriptionQueue(),
        .recordingImport = m_viewModel->recordingImport(),
    });
    // Made last because it needs the main window's undo stack and menu bar.
    m_menus = std::make_unique<ApplicationMenus>(*m_viewModel, m_updaterController, m_mainWindow->undoStack(),
                                                 m_mainWindow->menuBar(),
                                                 m_mainWindow.get());
    connect(m_menus.get(), &ApplicationMenus::settingsRequested, this, &QuorvaneApp::showSettings);
    connect(m_menus.get(), &ApplicationMenus::toggleSidebarRequested, m_mainWindow.get(), &MainWindow::toggleSidebar);
}

// The explicit resets fix the order of destruction whatever order the members are declared in:
// whatever uses an object goes before it.
QuorvaneApp::~QuorvaneApp()
{
    // The menus go before the main window because their connections and item pointers reach into
    // its undo stack and menu bar. Both windows then go before the view model they show.
    m_menus.reset();
    m_settingsWindow.reset();
    m_mainWindow.reset();
    m_appDelegate.reset();
    // Cancels every job. A job on a worker stops at its next check; a running whisper tool is told to end, with
    // everything it started, and killed when it has not within a few seconds.
    m_viewModel.reset();
    // Waiting here keeps the process from ending before its tools, and every worker from outliving the
    // settings it reads.
    for (const BackgroundPriority priority : {BackgroundPriority::userInitiated, BackgroundPriority::utility})
        backgroundThreadPool(priority)->waitForDone();
}

void QuorvaneApp::showMainWindow()
{
    bringToFront(m_mainWindow.get());
}

// The same settings window, made once at startup, is presented each time, with the main window
// passed along.
void QuorvaneApp::showSettings()
{
    m_settingsWindow->present(*m_mainWindow);
}
