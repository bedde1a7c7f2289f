#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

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
class SampleArchiveProvider;
class SavedTranscriptOpener;
class ShownTranscriptController;
class StatusAlertsController;
class TranscriptSessionController;
class TranscriptSharingController;
class TranscriptStore;
class TranscriptionController;
class UnsavedWrites;
class WorkspaceNavigationController;
class WorkspacePlatformPort;
struct WorkspaceCollaborators;

// Every feature controller of the workspace, each built on those it depends on, wired together and started: the
// one assembly the window, the tests and the benchmarks build, the tests with their doubles among the
// collaborators. It hands each controller out by reference. It is the parent of a playback controller handed to it
// without one, which then goes after the controllers that play through it.
class WorkspaceControllers : public QObject {
    Q_OBJECT

public:
    explicit WorkspaceControllers(WorkspaceCollaborators collaborators, QObject *parent = nullptr);
    // Cancels every running job; a job's result that arrives later finds no controller and is dropped.
    ~WorkspaceControllers() override;

    // ---- Feature controllers ----

    StatusAlertsController &statusAlerts() { return *m_statusAlerts; }
    const StatusAlertsController &statusAlerts() const { return *m_statusAlerts; }
    UnsavedWrites &unsavedWrites() { return *m_unsavedWrites; }
    RecordingsController &recordings() { return *m_recordings; }
    const RecordingsController &recordings() const { return *m_recordings; }
    RecordingWatchController &watching() { return *m_watching; }
    const RecordingWatchController &watching() const { return *m_watching; }
    ArchiveHealthController &archiveHealth() { return *m_archiveHealth; }
    const ArchiveHealthController &archiveHealth() const { return *m_archiveHealth; }
    ArchiveSearchController &archiveSearch() { return *m_archiveSearch; }
    const ArchiveSearchController &archiveSearch() const { return *m_archiveSearch; }
    ShownTranscriptController &shownTranscript() { return *m_shownTranscript; }
    const ShownTranscriptController &shownTranscript() const { return *m_shownTranscript; }
    TranscriptSessionController &transcriptSession() { return *m_transcriptSession; }
    const TranscriptSessionController &transcriptSession() const { return *m_transcriptSession; }
    ExistingTranscriptIntakeController &existingTranscriptIntake() { return *m_existingTranscriptIntake; }
    const ExistingTranscriptIntakeController &existingTranscriptIntake() const { return *m_existingTranscriptIntake; }
    PeopleController &peopleCatalog() { return *m_peopleCatalog; }
    const PeopleController &peopleCatalog() const { return *m_peopleCatalog; }
    ReviewController &review() { return *m_review; }
    const ReviewController &review() const { return *m_review; }
    TranscriptionController &transcription() { return *m_transcription; }
    const TranscriptionController &transcription() const { return *m_transcription; }
    AutoTranscriptionQueueController &autoTranscriptionQueue() { return *m_autoTranscriptionQueue; }
    const AutoTranscriptionQueueController &autoTranscriptionQueue() const { return *m_autoTranscriptionQueue; }
    SavedTranscriptOpener &savedTranscriptOpener() { return *m_savedTranscriptOpener; }
    WorkspaceNavigationController &navigation() { return *m_navigation; }
    const WorkspaceNavigationController &navigation() const { return *m_navigation; }
    RecordingOpeningController &recordingOpening() { return *m_recordingOpening; }
    RecordingImportController &recordingImport() { return *m_recordingImport; }
    TranscriptSharingController &sharing() { return *m_sharing; }
    SampleArchiveController &sampleArchive() { return *m_sampleArchive; }

    // ---- Collaborators ----

    // The archive every controller works on.
    const TranscriptStore &store() const { return *m_store; }
    const RecordingSourceStore &recordingSourceStore() const { return *m_recordingSourceStore; }
    ReviewPlaybackController &playbackController() const { return *m_playbackController; }
    // The health screen hands an unreadable record to the file manager, and the Supporting Files inspector a
    // supporting file to the desktop, to open or to show it: neither is opened by the application itself.
    WorkspacePlatformPort &platformPort() const { return *m_platformPort; }

private:
    // ---- Construction ----

    // The archive folder, created when missing; the Application Support folder when it cannot be.
    QString archiveFolder() const;
    // Answers the questions a controller asks one built after it, and forwards what one tells the others.
    void wireControllers();

    // ---- Collaborators ----
    //
    // Declared before the controllers, which are built from them; held by pointer so that a change to one of
    // them recompiles only the files that use it.

    std::unique_ptr<TranscriptStore> m_store;
    std::unique_ptr<RecordingSourceStore> m_recordingSourceStore;
    std::unique_ptr<SampleArchiveProvider> m_sampleArchiveProvider;
    ReviewPlaybackController *m_playbackController;
    std::shared_ptr<WorkspacePlatformPort> m_platformPort;
    std::function<QDateTime()> m_now;

    // ---- Feature controllers ----
    //
    // In the order they are built: each is built on those above it only, and goes before them.

    std::unique_ptr<StatusAlertsController> m_statusAlerts;
    std::unique_ptr<UnsavedWrites> m_unsavedWrites;
    std::unique_ptr<RecordingsController> m_recordings;
    std::unique_ptr<RecordingWatchController> m_watching;
    std::unique_ptr<ShownTranscriptController> m_shownTranscript;
    std::unique_ptr<TranscriptSessionController> m_transcriptSession;
    std::unique_ptr<ExistingTranscriptIntakeController> m_existingTranscriptIntake;
    std::unique_ptr<PeopleController> m_peopleCatalog;
    std::unique_ptr<ArchiveHealthController> m_archiveHealth;
    std::unique_ptr<ReviewController> m_review;
    std::unique_ptr<TranscriptionController> m_transcription;
    std::unique_ptr<AutoTranscriptionQueueController> m_autoTranscriptionQueue;
    std::unique_ptr<SavedTranscriptOpener> m_savedTranscriptOpener;
    std::unique_ptr<WorkspaceNavigationController> m_navigation;
    std::unique_ptr<ArchiveSearchController> m_archiveSearch;
    std::unique_ptr<RecordingOpeningController> m_recordingOpening;
    std::unique_ptr<RecordingImportController> m_recordingImport;
    std::unique_ptr<TranscriptSharingController> m_sharing;
    std::unique_ptr<SampleArchiveController> m_sampleArchive;
};
