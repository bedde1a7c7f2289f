/*
 * Builds the transcript and archive controllers from one set of collaborators, bottom up. The
 * store, platform port and playback controller come first, then the alerts and unsaved writes, and
 * after them the controllers that take references to what already stands. The shown transcript and
 * the session are shared by most of the later ones, so an edit, a search and a share act on the
 * same state. Once all are built they are wired to each other, and then the first people refresh
 * runs.
 */
#include "ArchiveControllers.h"

#include "services/ArchiveHealthInspector.h"
#include "workspace/ArchiveControllerWiring.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/PeopleController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewController.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/SavedTranscriptOpener.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/TranscriptSharingController.h"
#include "workspace/UnsavedWrites.h"
#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceNavigationController.h"
#include "workspace/WorkspacePlatformPort.h"

// The bundle comes by value, so its parts can be moved out below. The playback controller arrives
// as a plain pointer, and from here on the unique_ptr owns and deletes it.
ArchiveControllers::ArchiveControllers(WorkspaceCollaborators collaborators)
    : m_store(collaborators.store)
    , m_platformPort(std::move(collaborators.platformPort))
    , m_playbackController(collaborators.playbackController)
{
    std::shared_ptr<const ArchiveHealthInspecting> inspector = std::move(collaborators.archiveHealthInspector);
    // Without an inspector from the test, one is built over the store's directory, or over an
    // empty path when the store has none.
    if (!inspector)
        inspector = std::make_shared<ArchiveHealthInspector>(m_store.storageDirectory().value_or(QString()));
    // Refers into the constructor's own parameter, so it is valid until the constructor returns.
    // The session, people and review get this same clock.
    const std::function<QDateTime()> &now = collaborators.now;

    m_statusAlerts = std::make_unique<StatusAlertsController>();
    m_unsavedWrites = std::make_unique<UnsavedWrites>(*m_statusAlerts, m_platformPort,
                                                      collaborators.unsavedWriteRetryInterval);
    m_recordings = std::make_unique<RecordingsController>(std::move(collaborators.parser), m_store,
                                                          std::move(collaborators.sampleArchiveProvider),
                                                          *m_statusAlerts);
    m_shownTranscript = std::make_unique<ShownTranscriptController>();
    // Dereferences the pointers filled above; moving this block before any of them would
    // dereference null.
    m_transcriptSession = std::make_unique<TranscriptSessionController>(
        m_store.transcripts(), *m_shownTranscript, *m_recordings, *m_statusAlerts, *m_unsavedWrites, now);
    m_peopleCatalog = std::make_unique<PeopleController>(m_store.personStore(), *m_shownTranscript,
                                                         *m_transcriptSession, *m_statusAlerts, now);
    m_archiveHealth = std::make_unique<ArchiveHealthController>(std::move(inspector), *m_statusAlerts, m_platformPort);
    m_review = std::make_unique<ReviewController>(
        ReviewController::Collaborators{
            .resolver = std::move(collaborators.reviewMediaResolver),
            .playback = *m_playbackController,
            .platformPort = m_platformPort,
            .now = now,
        },
        *m_shownTranscript, *m_transcriptSession, *m_statusAlerts, *m_archiveHealth);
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
        .opener = *m_savedTranscriptOpener,
        .review = *m_review,
        .archiveHealth = *m_archiveHealth,
        .statusAlerts = *m_statusAlerts,
    });
    m_archiveSearch = std::make_unique<ArchiveSearchController>(
        m_store, archiveSearchWorkspace(*m_navigation, *m_review), *m_savedTranscriptOpener, *m_transcriptSession,
        *m_peopleCatalog, *m_statusAlerts);
    m_sharing = std::make_unique<TranscriptSharingController>(m_store.exporter(), m_platformPort, *m_shownTranscript,
                                                              *m_transcriptSession, *m_statusAlerts);

    // Takes references to finished controllers, so it has to follow the last make_unique.
    wireArchiveControllers(ArchiveControllerWiring{
        .session = *m_transcriptSession,
        .people = *m_peopleCatalog,
        .archiveHealth = *m_archiveHealth,
        .review = *m_review,
        .navigation = *m_navigation,
        .archiveSearch = *m_archiveSearch,
        .recordings = *m_recordings,
    });

    // Runs after the wiring, so that whatever the refresh announces finds its connections in
    // place.
    m_peopleCatalog->refreshPeople();
    // Waits out the session's writes, so a test starts from a settled state.
    m_transcriptSession->finishTypedTextSaving();
}

// Defaulted here because the header merely declares the controller types, and unique_ptr needs
// them complete to delete them. Members go in reverse order, sharing first and the store last.
ArchiveControllers::~ArchiveControllers() = default;
