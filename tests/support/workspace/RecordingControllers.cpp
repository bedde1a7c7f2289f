/*
 * Builds the controllers that bring recordings and transcripts in, on top of the archive
 * controllers of the base class. The constructor works in three stages: it creates the controllers
 * in dependency order, wires them together, then loads the stored state and runs the event loop
 * until the queue has loaded. The recording list, status alerts and shown transcript come from the
 * base and are shared by the new controllers, so they act on the same state. Collaborators needed
 * by one controller are moved into it, and those needed by several are copied until their last
 * use.
 */
#include "RecordingControllers.h"

#include "EventLoopWaiting.h"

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
#include "workspace/SampleArchiveController.h"
#include "workspace/SavedTranscriptOpener.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/TranscriptionController.h"
#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceNavigationController.h"

// The collaborators go to the base without a move, because the source store and the constructor
// body still take from them.
RecordingControllers::RecordingControllers(WorkspaceCollaborators collaborators)
    : ArchiveControllers(collaborators)
    , m_recordingSourceStore(collaborators.recordingSourceStore)
{
    TranscriptionServiceFactory serviceFactory = std::move(collaborators.transcriptionServiceFactory);
    // The check is on the local variable, since the collaborator's own factory has just been moved
    // from. A test that supplies no factory gets the default one, built on the store's directory,
    // or on an empty path when the store reports none.
    if (!serviceFactory)
        serviceFactory = defaultTranscriptionServiceFactory(store().storageDirectory().value_or(QString()));
    // Several controllers below receive this clock, so it is referred to and never moved from.
    // Both references point into the constructor's own parameter and are valid only until the
    // constructor returns.
    const std::function<QDateTime()> &now = collaborators.now;
    const SampleArchiveProvider &sampleArchiveProvider = collaborators.sampleArchiveProvider;

    // Watching is built first because the automatic queue and the import both take it. The parser
    // is copied here and not moved, as the import still needs it; the scanner and the notification
    // service have no later user and are moved.
    m_watching = std::make_unique<RecordingWatchController>(
        RecordingWatchController::Collaborators{
            .parser = collaborators.parser,
            .scanner = std::move(collaborators.recordingInboxScanner),
            .recordingIndex = store().recordingIndex(),
            .sourceStore = m_recordingSourceStore,
            .notificationService = std::move(collaborators.recordingNotificationService),
            .now = now,
            .interval = collaborators.watchInterval,
        },
        recordings(), statusAlerts(), unsavedWrites());
    // Opening and import both take this intake, so it has to exist before either of them.
    m_existingTranscriptIntake = std::make_unique<ExistingTranscriptIntakeController>(
        ExistingTranscriptIntakeController::Collaborators{
            .importer = std::move(collaborators.existingTranscriptImporter),
            .store = store().transcripts(),
            .now = now,
        },
        recordings(), statusAlerts(), shownTranscript());
    // The service factory settled above is moved in here, its only use, so nothing further down
    // may call it.
    m_transcription = std::make_unique<TranscriptionController>(
        TranscriptionController::Collaborators{
            .provisioner = std::move(collaborators.whisperProvisioner),
            .serviceFactory = std::move(serviceFactory),
            .store = store().transcripts(),
            .sourceArtifactParser = collaborators.sourceArtifactParser,
            .now = now,
            .tickInterval = collaborators.transcriptionTickInterval,
        },
        shownTranscript(), transcriptSession(), recordings(), statusAlerts(), unsavedWrites());
    // The queue is given both the transcription and the watching controller, which fixes its place
    // after them. It also gets the same source store member as the watching and import
    // controllers.
    m_autoTranscriptionQueue = std::make_unique<AutoTranscriptionQueueController>(
        AutoTranscriptionQueueController::Collaborators{
            .queueStore = std::move(collaborators.autoTranscriptionQueueStore),
            .transcriptStore = store().transcripts(),
            .sourceStore = m_recordingSourceStore,
            .sourceArtifactParser = collaborators.sourceArtifactParser,
            .now = now,
        },
        *m_transcription, recordings(), *m_watching, statusAlerts());
    // Here and in the two controllers below, the base's navigation fills the surfaces role, so all
    // three go through the same navigation object.
    m_recordingOpening = std::make_unique<RecordingOpeningController>(
        RecordingOpeningController::Collaborators{
            .store = store().transcripts(),
            .sourceArtifactParser = collaborators.sourceArtifactParser,
            .platformPort = collaborators.platformPort,
            .now = now,
        },
        RecordingOpeningController::Controllers{
            .recordings = recordings(),
            .shown = shownTranscript(),
            .session = transcriptSession(),
            .intake = *m_existingTranscriptIntake,
            .review = review(),
            .opener = savedTranscriptOpener(),
            .surfaces = navigation(),
            .statusAlerts = statusAlerts(),
        });
    // This is the last use of the parser, so it can be moved. A controller added below that needs
    // the parser would find it moved from, and the move would have to go to that one instead.
    m_recordingImport = std::make_unique<RecordingImportController>(
        RecordingImportController::Collaborators{
            .parser = std::move(collaborators.parser),
            .sourceStore = m_recordingSourceStore,
            .platformPort = collaborators.platformPort,
        },
        RecordingImportController::Controllers{
            .recordings = recordings(),
            .watching = *m_watching,
            .intake = *m_existingTranscriptIntake,
            .shown = shownTranscript(),
            .opener = savedTranscriptOpener(),
            .surfaces = navigation(),
            .opening = *m_recordingOpening,
            .statusAlerts = statusAlerts(),
        });
    // The sample archive comes last because it takes both the opening and the import controller,
    // besides the archive search from the base.
    m_sampleArchive = std::make_unique<SampleArchiveController>(
        SampleArchiveController::Collaborators{
            .store = store().transcripts(),
            .provider = sampleArchiveProvider,
            .now = now,
        },
        SampleArchiveController::Controllers{
            .recordings = recordings(),
            .shown = shownTranscript(),
            .session = transcriptSession(),
            .archiveSearch = archiveSearch(),
            .surfaces = navigation(),
            .opener = savedTranscriptOpener(),
            .opening = *m_recordingOpening,
            .import = *m_recordingImport,
            .statusAlerts = statusAlerts(),
        });

    // Wiring needs the controllers to exist and comes before the load, so the links are in place
    // when stored state arrives. Watching, import and the sample archive are not part of this
    // wiring; they hold what they need from their constructors.
    wireRecordingControllers(RecordingControllerWiring{
        .transcription = *m_transcription,
        .autoTranscriptionQueue = *m_autoTranscriptionQueue,
        .intake = *m_existingTranscriptIntake,
        .opening = *m_recordingOpening,
        .archiveSearch = archiveSearch(),
        .recordings = recordings(),
        .shown = shownTranscript(),
        .review = review(),
    });
    // The load is still under way when this call returns, hence the wait below. That wait runs the
    // event loop inside the constructor, so handlers can fire before the caller has the object,
    // and its result is not checked.
    loadStoredWorkspaceState(*m_autoTranscriptionQueue, peopleCatalog());
    // What the start reads off the window's thread (the queue, then the people) is in before a test looks.
    waitUntil([this] { return m_autoTranscriptionQueue->isLoaded(); });
    transcriptSession().finishTypedTextSaving();
}

RecordingControllers::~RecordingControllers()
{
    // Watching is stopped in the destructor's body, while the other controllers still exist. The
    // members are destroyed only afterwards, in reverse order of declaration, which makes the
    // watching controller the last of these to go.
    m_watching->stop();
}
