#pragma once

#include "workspace/WorkspaceControllers.h"

#include <QObject>

// The window's workspace: the one assembly of the feature controllers, handed out by reference; the views and
// the menus work on the controllers they show. It lives on the main thread; background work runs on worker
// threads and its result comes back here, where a result whose job was cancelled or superseded is dropped.
class RecordingWorkspaceViewModel : public QObject {
    Q_OBJECT

public:
    explicit RecordingWorkspaceViewModel(WorkspaceCollaborators collaborators, QObject *parent = nullptr);
    // Cancels every running job; a job's result that arrives later finds no view model and is dropped.
    ~RecordingWorkspaceViewModel() override;

    // ---- Feature controllers ----

    StatusAlertsController &statusAlerts() { return m_controllers.statusAlerts(); }
    const StatusAlertsController &statusAlerts() const { return m_controllers.statusAlerts(); }
    UnsavedWrites &unsavedWrites() { return m_controllers.unsavedWrites(); }
    RecordingsController &recordings() { return m_controllers.recordings(); }
    const RecordingsController &recordings() const { return m_controllers.recordings(); }
    RecordingWatchController &watching() { return m_controllers.watching(); }
    const RecordingWatchController &watching() const { return m_controllers.watching(); }
    ArchiveHealthController &archiveHealth() { return m_controllers.archiveHealth(); }
    const ArchiveHealthController &archiveHealth() const { return m_controllers.archiveHealth(); }
    ArchiveSearchController &archiveSearch() { return m_controllers.archiveSearch(); }
    const ArchiveSearchController &archiveSearch() const { return m_controllers.archiveSearch(); }
    ShownTranscriptController &shownTranscript() { return m_controllers.shownTranscript(); }
    const ShownTranscriptController &shownTranscript() const { return m_controllers.shownTranscript(); }
    TranscriptSessionController &transcriptSession() { return m_controllers.transcriptSession(); }
    const TranscriptSessionController &transcriptSession() const { return m_controllers.transcriptSession(); }
    ExistingTranscriptIntakeController &existingTranscriptIntake() { return m_controllers.existingTranscriptIntake(); }
    const ExistingTranscriptIntakeController &existingTranscriptIntake() const
    {
        return m_controllers.existingTranscriptIntake();
    }
    PeopleController &peopleCatalog() { return m_controllers.peopleCatalog(); }
    const PeopleController &peopleCatalog() const { return m_controllers.peopleCatalog(); }
    ReviewController &review() { return m_controllers.review(); }
    const ReviewController &review() const { return m_controllers.review(); }
    TranscriptionController &transcription() { return m_controllers.transcription(); }
    const TranscriptionController &transcription() const { return m_controllers.transcription(); }
    AutoTranscriptionQueueController &autoTranscriptionQueue() { return m_controllers.autoTranscriptionQueue(); }
    const AutoTranscriptionQueueController &autoTranscriptionQueue() const
    {
        return m_controllers.autoTranscriptionQueue();
    }
    SavedTranscriptOpener &savedTranscriptOpener() { return m_controllers.savedTranscriptOpener(); }
    WorkspaceNavigationController &navigation() { return m_controllers.navigation(); }
    const WorkspaceNavigationController &navigation() const { return m_controllers.navigation(); }
    RecordingOpeningController &recordingOpening() { return m_controllers.recordingOpening(); }
    RecordingImportController &recordingImport() { return m_controllers.recordingImport(); }
    TranscriptSharingController &sharing() { return m_controllers.sharing(); }
    SampleArchiveController &sampleArchive() { return m_controllers.sampleArchive(); }

    // ---- Collaborators ----

    // The archive every controller works on.
    const TranscriptStore &store() const { return m_controllers.store(); }
    const RecordingSourceStore &recordingSourceStore() const { return m_controllers.recordingSourceStore(); }
    ReviewPlaybackController &playbackController() const { return m_controllers.playbackController(); }
    // The health screen hands an unreadable record to the file manager, and the Supporting Files inspector a
    // supporting file to the desktop, to open or to show it: neither is opened by the application itself.
    WorkspacePlatformPort &platformPort() const { return m_controllers.platformPort(); }

private:
    WorkspaceControllers m_controllers;
};
