#pragma once

#include "services/TranscriptStore.h"

#include <memory>

class ArchiveHealthController;
class ArchiveSearchController;
class PeopleController;
class RecordingsController;
class ReviewController;
class ReviewPlaybackController;
class SavedTranscriptOpener;
class ShownTranscriptController;
class StatusAlertsController;
class TranscriptSessionController;
class TranscriptSharingController;
class UnsavedWrites;
class WorkspaceNavigationController;
class WorkspacePlatformPort;
struct WorkspaceCollaborators;

// The controllers of the shown transcript and of the archive screens, built alone on the collaborators the
// workspace would get, without the recording intake, the transcription and the watched folders: the ground of
// the tests of editing, people, review, archive health, search and sharing. They are wired to each other as the
// workspace wires them, so what one tells the others arrives as in the window.
class ArchiveControllers {
public:
    explicit ArchiveControllers(WorkspaceCollaborators collaborators);
    ~ArchiveControllers();

    StatusAlertsController &statusAlerts() { return *m_statusAlerts; }
    UnsavedWrites &unsavedWrites() { return *m_unsavedWrites; }
    RecordingsController &recordings() { return *m_recordings; }
    ShownTranscriptController &shownTranscript() { return *m_shownTranscript; }
    const ShownTranscriptController &shownTranscript() const { return *m_shownTranscript; }
    TranscriptSessionController &transcriptSession() { return *m_transcriptSession; }
    PeopleController &peopleCatalog() { return *m_peopleCatalog; }
    ArchiveHealthController &archiveHealth() { return *m_archiveHealth; }
    ReviewPlaybackController &playbackController() { return *m_playbackController; }
    ReviewController &review() { return *m_review; }
    SavedTranscriptOpener &savedTranscriptOpener() { return *m_savedTranscriptOpener; }
    WorkspaceNavigationController &navigation() { return *m_navigation; }
    ArchiveSearchController &archiveSearch() { return *m_archiveSearch; }
    TranscriptSharingController &sharing() { return *m_sharing; }

    const TranscriptStore &store() const { return m_store; }
    WorkspacePlatformPort &platformPort() const { return *m_platformPort; }

private:
    TranscriptStore m_store;
    std::shared_ptr<WorkspacePlatformPort> m_platformPort;

    // In the order they are built: each is built on those above it only, and goes before them.
    std::unique_ptr<ReviewPlaybackController> m_playbackController;
    std::unique_ptr<StatusAlertsController> m_statusAlerts;
    std::unique_ptr<UnsavedWrites> m_unsavedWrites;
    std::unique_ptr<RecordingsController> m_recordings;
    std::unique_ptr<ShownTranscriptController> m_shownTranscript;
    std::unique_ptr<TranscriptSessionController> m_transcriptSession;
    std::unique_ptr<PeopleController> m_peopleCatalog;
    std::unique_ptr<ArchiveHealthController> m_archiveHealth;
    std::unique_ptr<ReviewController> m_review;
    std::unique_ptr<SavedTranscriptOpener> m_savedTranscriptOpener;
    std::unique_ptr<WorkspaceNavigationController> m_navigation;
    std::unique_ptr<ArchiveSearchController> m_archiveSearch;
    std::unique_ptr<TranscriptSharingController> m_sharing;
};
