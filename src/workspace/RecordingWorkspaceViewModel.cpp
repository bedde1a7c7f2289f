#include "workspace/RecordingWorkspaceViewModel.h"

#include "services/LocalDiarizationService.h"
#include "services/WhisperCommandTranscriptionService.h"
#include "services/WhisperResourceResolver.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/RecordingsController.h"
#include "workspace/StatusAlertsController.h"

#include <QDir>

RecordingWorkspaceViewModel::RecordingWorkspaceViewModel(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_statusAlerts(std::make_unique<StatusAlertsController>())
    , m_recordings(std::make_unique<RecordingsController>(collaborators.parser, collaborators.store,
                                                          collaborators.sampleArchiveProvider))
    , m_watching(std::make_unique<RecordingWatchController>(
          RecordingWatchController::Collaborators{
              .parser = collaborators.parser,
              .watcher = std::move(collaborators.recordingInboxWatcher),
              .store = collaborators.store,
              .sourceStore = collaborators.recordingSourceStore,
              .notificationService = std::move(collaborators.recordingNotificationService),
              .now = collaborators.now,
              .interval = collaborators.watchInterval,
          },
          *m_recordings, *m_statusAlerts))
    , m_parser(std::move(collaborators.parser))
    , m_store(std::move(collaborators.store))
    , m_whisperProvisioner(std::move(collaborators.whisperProvisioner))
    , m_recordingSourceStore(std::move(collaborators.recordingSourceStore))
    , m_sampleArchiveProvider(std::move(collaborators.sampleArchiveProvider))
    , m_sourceArtifactParser(std::move(collaborators.sourceArtifactParser))
    , m_existingTranscriptImporter(std::move(collaborators.existingTranscriptImporter))
    , m_reviewMediaResolver(std::move(collaborators.reviewMediaResolver))
    , m_playbackController(collaborators.playbackController)
    , m_autoTranscriptionQueueStore(std::move(collaborators.autoTranscriptionQueueStore))
    , m_transcriptionServiceFactory(std::move(collaborators.transcriptionServiceFactory))
    , m_platformPort(std::move(collaborators.platformPort))
    , m_now(std::move(collaborators.now))
{
    Q_ASSERT(m_whisperProvisioner && m_playbackController && m_platformPort);
    if (!m_playbackController->parent())
        m_playbackController->setParent(this);
    if (!m_existingTranscriptImporter)
        m_existingTranscriptImporter = std::make_shared<ExistingTranscriptImporter>();

    // The archive folder is made here whether or not an inspector was given, so it exists after start-up
    // whenever it can be made.
    const QString archive = archiveFolder();
    std::shared_ptr<const ArchiveHealthInspecting> inspector = std::move(collaborators.archiveHealthInspector);
    if (!inspector)
        inspector = std::make_shared<ArchiveHealthInspector>(archive);
    m_archiveHealth = std::make_unique<ArchiveHealthController>(std::move(inspector), *m_statusAlerts, m_platformPort,
                                                                [this] { return isViewingArchiveSearchResult(); });
    if (!m_transcriptionServiceFactory)
        m_transcriptionServiceFactory = defaultTranscriptionServiceFactory();

    m_transcriptionTimer.setInterval(collaborators.transcriptionTickInterval);
    connect(&m_transcriptionTimer, &QTimer::timeout, this, &RecordingWorkspaceViewModel::showTranscriptionElapsedTime);
    for (auto changed : {&RecordingWorkspaceViewModel::isTranscribingChanged,
                         &RecordingWorkspaceViewModel::isBatchTranscribingChanged,
                         &RecordingWorkspaceViewModel::transcriptionElapsedSecondsChanged})
        connect(this, changed, this, &RecordingWorkspaceViewModel::transcriptionProgressChanged);
    connect(m_statusAlerts.get(), &StatusAlertsController::statusTextChanged, this,
            &RecordingWorkspaceViewModel::transcriptionProgressChanged);
    connect(m_watching.get(), &RecordingWatchController::recordingDiscovered, this,
            &RecordingWorkspaceViewModel::enqueueAutoTranscription);
    // A pass says what it found through its notice only.
    connect(m_watching.get(), &RecordingWatchController::passReloaded, this,
            [this](const ListedRecordings &listed, const PreparedRecordingStatuses &statuses) {
                applyRememberedRecordings(listed, false, statuses, ListFeedback::noticeOnly);
            });

    // A queue that cannot be read starts paused and empty, so nothing runs on its own until the user
    // resumes it; its file is left as it is.
    QStringList startupErrors;
    if (Result<AutoTranscriptionQueueSnapshot> queue = m_autoTranscriptionQueueStore.load()) {
        m_autoTranscriptionQueue.set(std::move(*queue));
    } else {
        m_autoTranscriptionQueue.set({.isPaused = true, .items = {}});
        startupErrors.append(QStringLiteral("The automatic transcription queue could not be loaded: ")
                             + queue.error().message);
    }

    m_selectedWhisperModel.set(m_whisperProvisioner->selectedModel());
    m_selectedTranscriptionLanguage.set(m_whisperProvisioner->selectedLanguage());
    m_installedWhisperModels.set(m_whisperProvisioner->installedModels());
    m_modelInstallState.set(m_installedWhisperModels.get().contains(m_selectedWhisperModel.get())
                                ? LocalModelInstallState::installed()
                                : LocalModelInstallState::missing());

    refreshPeople();
    // Both start-up failures reach the user, the queue's first, instead of the second hiding the first.
    if (m_statusAlerts->errorMessage())
        startupErrors.append(*m_statusAlerts->errorMessage());
    if (!startupErrors.isEmpty())
        m_statusAlerts->setErrorMessage(startupErrors.join(QStringLiteral("\n\n")));
}

RecordingWorkspaceViewModel::~RecordingWorkspaceViewModel()
{
    cancelAllWork();
}

void RecordingWorkspaceViewModel::cancelAllWork()
{
    for (std::optional<std::stop_source> *task :
         {&m_importTask, &m_transcriptionTask, &m_modelInstallTask, &m_existingTranscriptDiscoveryTask,
          &m_existingTranscriptPromotionTask, &m_autoTranscriptionQueueTask}) {
        if (*task)
            (*task)->request_stop();
    }
    m_transcriptionTimer.stop();
    m_watching->stop();
}

QString RecordingWorkspaceViewModel::archiveFolder() const
{
    if (const Result<QString> folder = m_store.storageDirectory())
        return *folder;
    return WhisperResourceResolver::applicationSupportURL();
}

RecordingWorkspaceViewModel::TranscriptionServiceFactory
RecordingWorkspaceViewModel::defaultTranscriptionServiceFactory() const
{
    const QString diarizationModels = QDir(archiveFolder()).filePath(QLatin1String(LocalDiarizationService::modelFolderName));
    return [diarizationModels](const WhisperCommandConfiguration &configuration, TranscriptionLanguage language,
                               WhisperModel model) -> std::shared_ptr<const TranscriptionService> {
        auto service = std::make_shared<WhisperCommandTranscriptionService>();
        service->configuration = configuration;
        service->language = language;
        service->model = model;
        service->diarizationService = std::make_shared<LocalDiarizationService>(diarizationModels);
        return service;
    };
}
