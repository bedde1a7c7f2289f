#pragma once

#include <QObject>

#include <memory>

class ArchiveHealthController;
class ArchiveSearchController;
class AutoTranscriptionQueueController;
class ExistingTranscriptIntakeController;
class PeopleController;
class RecordingImportController;
class RecordingOpeningController;
class RecordingSourceStore;
class RecordingWatchController;
class RecordingsController;
class ReviewController;
class ReviewPlaybackController;
class SampleArchiveController;
class SavedTranscriptOpener;
class ShownTranscriptController;
class StatusAlertsController;
class TranscriptSessionController;
class TranscriptSharingController;
class TranscriptStore;
class TranscriptionController;
class UnsavedWrites;
class WorkspaceControllers;
class WorkspaceNavigationController;
class WorkspacePlatformPort;
struct WorkspaceCollaborators;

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

    StatusAlertsController &statusAlerts();
    const StatusAlertsController &statusAlerts() const;
    UnsavedWrites &unsavedWrites();
    RecordingsController &recordings();
    const RecordingsController &recordings() const;
    RecordingWatchController &watching();
    const RecordingWatchController &watching() const;
    ArchiveHealthController &archiveHealth();
    const ArchiveHealthController &archiveHealth() const;
    ArchiveSearchController &archiveSearch();
    const ArchiveSearchController &archiveSearch() const;
    ShownTranscriptController &shownTranscript();
    const ShownTranscriptController &shownTranscript() const;
    TranscriptSessionController &transcriptSession();
    const TranscriptSessionController &transcriptSession() const;
    ExistingTranscriptIntakeController &existingTranscriptIntake();
    const ExistingTranscriptIntakeController &existingTranscriptIntake() const;
    PeopleController &peopleCatalog();
    const PeopleController &peopleCatalog() const;
    ReviewController &review();
    const ReviewController &review() const;
    TranscriptionController &transcription();
    const TranscriptionController &transcription() const;
    AutoTranscriptionQueueController &autoTranscriptionQueue();
    const AutoTranscriptionQueueController &autoTranscriptionQueue() const;
    SavedTranscriptOpener &savedTranscriptOpener();
    WorkspaceNavigationController &navigation();
    const WorkspaceNavigationController &navigation() const;
    RecordingOpeningController &recordingOpening();
    RecordingImportController &recordingImport();
    TranscriptSharingController &sharing();
    SampleArchiveController &sampleArchive();

    // ---- Collaborators ----

    // The archive every controller works on.
    const TranscriptStore &store() const;
    const RecordingSourceStore &recordingSourceStore() const;
    ReviewPlaybackController &playbackController() const;
    // The health screen hands an unreadable record to the file manager, and the Supporting Files inspector a
    // supporting file to the desktop, to open or to show it: neither is opened by the application itself.
    WorkspacePlatformPort &platformPort() const;

private:
    // Held by pointer so that a change to the assembly recompiles only the files that build it, not every file
    // that takes a controller from the window's workspace.
    std::unique_ptr<WorkspaceControllers> m_controllers;
};
