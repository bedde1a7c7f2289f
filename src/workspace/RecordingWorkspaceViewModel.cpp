#include "workspace/RecordingWorkspaceViewModel.h"

#include "services/LocalDiarizationService.h"
#include "services/WhisperCommandTranscriptionService.h"
#include "services/WhisperResourceResolver.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/ExistingTranscriptIntakeController.h"
#include "workspace/PeopleController.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewController.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/TranscriptSharingController.h"
#include "workspace/TranscriptionController.h"
#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceNavigationController.h"
#include "workspace/WorkspacePlatformPort.h"

#include <QDir>

namespace {

TranscriptionServiceFactory defaultTranscriptionServiceFactory(const QString &archiveFolder)
{
    const QString diarizationModels = QDir(archiveFolder).filePath(QLatin1String(LocalDiarizationService::modelFolderName));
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

} // namespace

RecordingWorkspaceViewModel::RecordingWorkspaceViewModel(WorkspaceCollaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_statusAlerts(std::make_unique<StatusAlertsController>())
    , m_recordings(std::make_unique<RecordingsController>(collaborators.parser, collaborators.store,
                                                          collaborators.sampleArchiveProvider))
    , m_watching(std::make_unique<RecordingWatchController>(
          RecordingWatchController::Collaborators{
              .parser = collaborators.parser,
              .scanner = std::move(collaborators.recordingInboxScanner),
              .store = collaborators.store,
              .sourceStore = collaborators.recordingSourceStore,
              .notificationService = std::move(collaborators.recordingNotificationService),
              .now = collaborators.now,
              .interval = collaborators.watchInterval,
          },
          *m_recordings, *m_statusAlerts))
    , m_shownTranscript(std::make_unique<ShownTranscriptController>())
    , m_transcriptSession(std::make_unique<TranscriptSessionController>(
          collaborators.store, *m_shownTranscript, *m_recordings, *m_statusAlerts, collaborators.now,
          [this] { return m_peopleCatalog->linkedPeople(); }))
    , m_existingTranscriptIntake(std::make_unique<ExistingTranscriptIntakeController>(
          ExistingTranscriptIntakeController::Collaborators{
              .importer = std::move(collaborators.existingTranscriptImporter),
              .store = collaborators.store,
              .now = collaborators.now,
          },
          *m_recordings, *m_statusAlerts, *m_shownTranscript))
    , m_peopleCatalog(std::make_unique<PeopleController>(collaborators.store.personStore(), *m_shownTranscript,
                                                         *m_transcriptSession, *m_statusAlerts, collaborators.now))
    , m_archiveSearch(std::make_unique<ArchiveSearchController>(
          collaborators.store,
          ArchiveSearchController::Workspace{
              .archiveScreen = [this] { return m_navigation->archiveScreen(); },
              .leaveShownTranscript = [this] { m_navigation->leaveShownTranscript(); },
              .selectSourceArtifact =
                  [this](const std::optional<QString> &id) { m_review->setSelectedSourceArtifactID(id); },
              .showOpenedResult = [this] { m_navigation->setArchiveScreen(ArchiveScreen::openedFromSearch); },
              .forgetOpenedResult = [this] { m_navigation->forgetOpenedArchiveResult(); },
              .largestOpenedTranscriptSize = collaborators.largestOpenedTranscriptSize,
          },
          *m_shownTranscript, *m_transcriptSession, *m_recordings, *m_peopleCatalog, *m_statusAlerts))
    , m_store(collaborators.store)
    , m_recordingSourceStore(collaborators.recordingSourceStore)
    , m_sampleArchiveProvider(collaborators.sampleArchiveProvider)
    , m_playbackController(collaborators.playbackController)
    , m_platformPort(std::move(collaborators.platformPort))
    , m_now(std::move(collaborators.now))
{
    Q_ASSERT(collaborators.whisperProvisioner && m_playbackController && m_platformPort);
    if (!m_playbackController->parent())
        m_playbackController->setParent(this);

    // The archive folder is made here whether or not an inspector was given, so it exists after start-up
    // whenever it can be made.
    const QString archive = archiveFolder();
    std::shared_ptr<const ArchiveHealthInspecting> inspector = std::move(collaborators.archiveHealthInspector);
    if (!inspector)
        inspector = std::make_shared<ArchiveHealthInspector>(archive);
    m_archiveHealth = std::make_unique<ArchiveHealthController>(
        std::move(inspector), *m_statusAlerts, m_platformPort,
        [this] { return m_navigation->isViewingArchiveSearchResult(); });
    m_review = std::make_unique<ReviewController>(
        ReviewController::Collaborators{
            .store = m_store,
            .resolver = std::move(collaborators.reviewMediaResolver),
            .playback = *m_playbackController,
            .platformPort = m_platformPort,
            .now = m_now,
            .shownRecording = [this] { return m_navigation->recordingForSidebar(); },
        },
        *m_shownTranscript, *m_transcriptSession, *m_statusAlerts, *m_archiveHealth);
    TranscriptionServiceFactory serviceFactory = std::move(collaborators.transcriptionServiceFactory);
    if (!serviceFactory)
        serviceFactory = defaultTranscriptionServiceFactory(archive);
    m_transcription = std::make_unique<TranscriptionController>(
        TranscriptionController::Collaborators{
            .provisioner = std::move(collaborators.whisperProvisioner),
            .serviceFactory = std::move(serviceFactory),
            .store = m_store,
            .sourceArtifactParser = collaborators.sourceArtifactParser,
            .now = m_now,
            .tickInterval = collaborators.transcriptionTickInterval,
        },
        *m_shownTranscript, *m_transcriptSession, *m_recordings, *m_statusAlerts,
        [this] { return m_autoTranscriptionQueue->isAutoTranscribing(); });
    connect(m_transcription.get(), &TranscriptionController::transcriptsSaved, m_archiveSearch.get(),
            &ArchiveSearchController::refreshSavedTranscriptCount);
    m_autoTranscriptionQueue = std::make_unique<AutoTranscriptionQueueController>(
        AutoTranscriptionQueueController::Collaborators{
            .queueStore = std::move(collaborators.autoTranscriptionQueueStore),
            .transcriptStore = m_store,
            .sourceStore = m_recordingSourceStore,
            .sourceArtifactParser = collaborators.sourceArtifactParser,
            .now = m_now,
        },
        *m_transcription, *m_recordings, *m_watching, *m_statusAlerts);
    // The queue's transcript shows at once while its recording is open, ready to play.
    connect(m_autoTranscriptionQueue.get(), &AutoTranscriptionQueueController::transcriptSaved, this,
            [this](const TranscriptDocument &transcript, const MeetingRecording &recording) {
                m_archiveSearch->refreshSavedTranscriptCount();
                if (m_recordings->recording() && m_recordings->recording()->recordingID() == recording.recordingID()) {
                    m_shownTranscript->setTranscript(transcript);
                    m_review->prepareReviewPlayback();
                }
            });
    connect(m_transcriptSession.get(), &TranscriptSessionController::transcriptWritten, m_archiveSearch.get(),
            &ArchiveSearchController::refreshSavedTranscriptCountIfChanged);
    // A first save, or one that moved an older file to its current name, changes the recording's saved file.
    connect(m_transcriptSession.get(), &TranscriptSessionController::transcriptWritten, m_recordings.get(),
            &RecordingsController::refreshSavedTranscriptFilesIfStoreChanged);
    connect(m_existingTranscriptIntake.get(), &ExistingTranscriptIntakeController::promotionSaved,
            m_archiveSearch.get(), &ArchiveSearchController::refreshSavedTranscriptCount);
    connect(m_existingTranscriptIntake.get(), &ExistingTranscriptIntakeController::promotedTranscriptShown, this,
            [this](const std::optional<QString> &sourceArtifactID) {
                m_review->setSelectedSourceArtifactID(sourceArtifactID);
                m_review->prepareReviewPlayback();
            });
    m_navigation = std::make_unique<WorkspaceNavigationController>(
        WorkspaceNavigationController::Controllers{
            .recordings = *m_recordings,
            .shown = *m_shownTranscript,
            .session = *m_transcriptSession,
            .review = *m_review,
            .archiveHealth = *m_archiveHealth,
            .playback = *m_playbackController,
            .statusAlerts = *m_statusAlerts,
        },
        [this] { return m_archiveSearch->archiveSearchStatusText(); }, collaborators.largestOpenedTranscriptSize);
    m_recordingOpening = std::make_unique<RecordingOpeningController>(
        RecordingOpeningController::Collaborators{
            .store = m_store,
            .sourceArtifactParser = collaborators.sourceArtifactParser,
            .platformPort = m_platformPort,
            .now = m_now,
            .largestOpenedTranscriptSize = collaborators.largestOpenedTranscriptSize,
        },
        RecordingOpeningController::Controllers{
            .recordings = *m_recordings,
            .shown = *m_shownTranscript,
            .session = *m_transcriptSession,
            .intake = *m_existingTranscriptIntake,
            .review = *m_review,
            .playback = *m_playbackController,
            .navigation = *m_navigation,
            .statusAlerts = *m_statusAlerts,
        });
    m_recordingImport = std::make_unique<RecordingImportController>(
        RecordingImportController::Collaborators{
            .parser = std::move(collaborators.parser),
            .sourceStore = std::move(collaborators.recordingSourceStore),
            .sampleArchiveProvider = std::move(collaborators.sampleArchiveProvider),
            .platformPort = m_platformPort,
        },
        RecordingImportController::Controllers{
            .recordings = *m_recordings,
            .watching = *m_watching,
            .intake = *m_existingTranscriptIntake,
            .shown = *m_shownTranscript,
            .navigation = *m_navigation,
            .opening = *m_recordingOpening,
            .statusAlerts = *m_statusAlerts,
        });
    m_sharing = std::make_unique<TranscriptSharingController>(m_store, m_platformPort, *m_shownTranscript,
                                                              *m_statusAlerts);

    QStringList startupErrors;
    if (const std::optional<QString> failure = m_autoTranscriptionQueue->load())
        startupErrors.append(*failure);

    m_peopleCatalog->refreshPeople();
    // Both start-up failures reach the user, the queue's first, instead of the second hiding the first.
    if (m_statusAlerts->errorMessage())
        startupErrors.append(*m_statusAlerts->errorMessage());
    if (!startupErrors.isEmpty())
        m_statusAlerts->setErrorMessage(startupErrors.join(QStringLiteral("\n\n")));
}

RecordingWorkspaceViewModel::~RecordingWorkspaceViewModel()
{
    m_watching->stop();
}

QString RecordingWorkspaceViewModel::archiveFolder() const
{
    if (const Result<QString> folder = m_store.storageDirectory())
        return *folder;
    return WhisperResourceResolver::applicationSupportURL();
}
