#include "workspace/WorkspaceControllers.h"

#include "services/TranscriptFileStore.h"
#include "services/WhisperResourceResolver.h"
#include "workspace/ArchiveControllerWiring.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/ExistingTranscriptIntakeController.h"
#include "workspace/PeopleController.h"
#include "workspace/RecordingControllerWiring.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewController.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/SampleArchiveController.h"
#include "workspace/SavedTranscriptOpener.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/TranscriptSharingController.h"
#include "workspace/TranscriptionController.h"
#include "workspace/UnsavedWrites.h"
#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceNavigationController.h"
#include "workspace/WorkspacePlatformPort.h"

WorkspaceControllers::WorkspaceControllers(WorkspaceCollaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_store(std::make_unique<TranscriptStore>(collaborators.store))
    , m_recordingSourceStore(std::make_unique<RecordingSourceStore>(collaborators.recordingSourceStore))
    , m_sampleArchiveProvider(std::make_unique<SampleArchiveProvider>(collaborators.sampleArchiveProvider))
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
    TranscriptionServiceFactory serviceFactory = std::move(collaborators.transcriptionServiceFactory);
    if (!serviceFactory)
        serviceFactory = defaultTranscriptionServiceFactory(archive);

    // Each controller is built on those built before it only; the few that ask one built later are wired below,
    // once every controller exists.
    // The transcript files and the parsers, one value each that every controller using them holds.
    const auto transcripts = std::make_shared<const TranscriptFileStore>(m_store->transcripts());
    const auto parser = std::make_shared<const RecordingFolderParser>(collaborators.parser);
    const auto sourceArtifactParser = std::make_shared<const SourceArtifactParser>(collaborators.sourceArtifactParser);
    m_statusAlerts = std::make_unique<StatusAlertsController>();
    m_unsavedWrites = std::make_unique<UnsavedWrites>(*m_statusAlerts, m_platformPort,
                                                      collaborators.unsavedWriteRetryInterval);
    m_recordings =
        std::make_unique<RecordingsController>(collaborators.parser, *m_store, *m_sampleArchiveProvider, *m_statusAlerts);
    m_watching = std::make_unique<RecordingWatchController>(
        RecordingWatchController::Collaborators{
            .parser = parser,
            .scanner = std::move(collaborators.recordingInboxScanner),
            .recordingIndex = m_store->recordingIndex(),
            .sourceStore = *m_recordingSourceStore,
            .notificationService = std::move(collaborators.recordingNotificationService),
            .now = m_now,
            .interval = collaborators.watchInterval,
        },
        *m_recordings, *m_statusAlerts, *m_unsavedWrites);
    m_shownTranscript = std::make_unique<ShownTranscriptController>();
    m_transcriptSession = std::make_unique<TranscriptSessionController>(
        m_store->transcripts(), *m_shownTranscript, *m_recordings, *m_statusAlerts, *m_unsavedWrites, m_now);
    m_existingTranscriptIntake = std::make_unique<ExistingTranscriptIntakeController>(
        ExistingTranscriptIntakeController::Collaborators{
            .importer = std::move(collaborators.existingTranscriptImporter),
            .store = transcripts,
            .now = m_now,
        },
        *m_recordings, *m_statusAlerts, *m_shownTranscript);
    m_peopleCatalog = std::make_unique<PeopleController>(m_store->personStore(), *m_shownTranscript,
                                                         *m_transcriptSession, *m_statusAlerts, m_now);
    m_archiveHealth = std::make_unique<ArchiveHealthController>(std::move(inspector), *m_statusAlerts, m_platformPort);
    m_review = std::make_unique<ReviewController>(
        ReviewController::Collaborators{
            .resolver = std::move(collaborators.reviewMediaResolver),
            .playback = *m_playbackController,
            .platformPort = m_platformPort,
            .now = m_now,
        },
        *m_shownTranscript, *m_transcriptSession, *m_statusAlerts, *m_archiveHealth);
    m_transcription = std::make_unique<TranscriptionController>(
        TranscriptionController::Collaborators{
            .provisioner = std::move(collaborators.whisperProvisioner),
            .serviceFactory = std::move(serviceFactory),
            .store = transcripts,
            .sourceArtifactParser = sourceArtifactParser,
            .now = m_now,
            .tickInterval = collaborators.transcriptionTickInterval,
        },
        *m_shownTranscript, *m_transcriptSession, *m_recordings, *m_statusAlerts, *m_unsavedWrites);
    m_autoTranscriptionQueue = std::make_unique<AutoTranscriptionQueueController>(
        AutoTranscriptionQueueController::Collaborators{
            .queueStore = std::move(collaborators.autoTranscriptionQueueStore),
            .transcriptStore = transcripts,
            .sourceStore = *m_recordingSourceStore,
            .sourceArtifactParser = sourceArtifactParser,
            .now = m_now,
        },
        *m_transcription, *m_recordings, *m_watching, *m_statusAlerts);
    m_savedTranscriptOpener = std::make_unique<SavedTranscriptOpener>(
        SavedTranscriptOpener::Controllers{
            .recordings = *m_recordings,
            .shown = *m_shownTranscript,
            .session = *m_transcriptSession,
            .playback = *m_playbackController,
            .statusAlerts = *m_statusAlerts,
            .unsavedWrites = *m_unsavedWrites,
        },
        collaborators.largestOpenedTranscriptSize);
    m_navigation = std::make_unique<WorkspaceNavigationController>(WorkspaceNavigationController::Controllers{
        .recordings = *m_recordings,
        .shown = *m_shownTranscript,
        .leaving = *m_savedTranscriptOpener,
        .opener = *m_savedTranscriptOpener,
        .review = *m_review,
        .archiveHealth = *m_archiveHealth,
        .statusAlerts = *m_statusAlerts,
    });
    m_archiveSearch = std::make_unique<ArchiveSearchController>(
        *m_store, archiveSearchWorkspace(*m_navigation, *m_review), *m_savedTranscriptOpener, *m_transcriptSession,
        *m_peopleCatalog, *m_statusAlerts);
    m_recordingOpening = std::make_unique<RecordingOpeningController>(
        RecordingOpeningController::Collaborators{
            .store = transcripts,
            .sourceArtifactParser = sourceArtifactParser,
            .platformPort = m_platformPort,
            .now = m_now,
        },
        RecordingOpeningController::Controllers{
            .recordings = *m_recordings,
            .shown = *m_shownTranscript,
            .session = *m_transcriptSession,
            .intake = *m_existingTranscriptIntake,
            .review = *m_review,
            .leaving = *m_savedTranscriptOpener,
            .opener = *m_savedTranscriptOpener,
            .surfaces = *m_navigation,
            .statusAlerts = *m_statusAlerts,
        });
    m_recordingImport = std::make_unique<RecordingImportController>(
        RecordingImportController::Collaborators{
            .parser = parser,
            .sourceStore = *m_recordingSourceStore,
            .platformPort = m_platformPort,
        },
        RecordingImportController::Controllers{
            .recordings = *m_recordings,
            .watching = *m_watching,
            .intake = *m_existingTranscriptIntake,
            .shown = *m_shownTranscript,
            .leaving = *m_savedTranscriptOpener,
            .surfaces = *m_navigation,
            .opening = *m_recordingOpening,
            .statusAlerts = *m_statusAlerts,
        });
    m_sharing = std::make_unique<TranscriptSharingController>(m_store->exporter(), m_platformPort, *m_shownTranscript,
                                                              *m_transcriptSession, *m_statusAlerts);
    m_sampleArchive = std::make_unique<SampleArchiveController>(
        SampleArchiveController::Collaborators{
            .store = transcripts,
            .provider = std::make_shared<const SampleArchiveProvider>(*m_sampleArchiveProvider),
            .now = m_now,
        },
        SampleArchiveController::Controllers{
            .recordings = *m_recordings,
            .shown = *m_shownTranscript,
            .session = *m_transcriptSession,
            .archiveSearch = *m_archiveSearch,
            .surfaces = *m_navigation,
            .leaving = *m_savedTranscriptOpener,
            .opening = *m_recordingOpening,
            .import = *m_recordingImport,
            .statusAlerts = *m_statusAlerts,
        });

    wireControllers();
    loadStoredWorkspaceState(*m_autoTranscriptionQueue, *m_peopleCatalog);
}

void WorkspaceControllers::wireControllers()
{
    wireArchiveControllers(ArchiveControllerWiring{
        .session = *m_transcriptSession,
        .people = *m_peopleCatalog,
        .archiveHealth = *m_archiveHealth,
        .review = *m_review,
        .navigation = *m_navigation,
        .archiveSearch = *m_archiveSearch,
        .recordings = *m_recordings,
    });

    wireRecordingControllers(RecordingControllerWiring{
        .transcription = *m_transcription,
        .autoTranscriptionQueue = *m_autoTranscriptionQueue,
        .intake = *m_existingTranscriptIntake,
        .opening = *m_recordingOpening,
        .archiveSearch = *m_archiveSearch,
        .recordings = *m_recordings,
        .shown = *m_shownTranscript,
        .review = *m_review,
    });
}

WorkspaceControllers::~WorkspaceControllers()
{
    m_watching->stop();
}

QString WorkspaceControllers::archiveFolder() const
{
    if (const Result<QString> folder = m_store->storageDirectory())
        return *folder;
    return WhisperResourceResolver::applicationSupportURL();
}
