#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ArchiveHealthController;
class ArchiveSearchController;
class AutoTranscriptionQueueController;
class ExistingTranscriptIntakeController;
class PeopleController;
class RecordingFolderParser;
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
class SourceArtifactParser;
class StatusAlertsController;
class TranscriptFileStore;
class TranscriptSessionController;
class TranscriptSharingController;
class TranscriptStore;
class TranscriptionController;
class UnsavedWrites;
class WorkspaceNavigationController;
class WorkspacePlatformPort;
struct WorkspaceCollaborators;

// The workspace's feature controllers, each built the first time it is asked for, together with those it stands
// on, in the one order the whole assembly builds them all and with the same collaborators: the window builds every
// one (WorkspaceControllers), and a test of one view builds only the few that view takes, so it tests the
// application's own construction rather than a copy of it. It is the parent of a playback controller handed to it
// without one, which then goes after the controllers that play through it.
class WorkspaceControllersOnDemand : public QObject {
    Q_OBJECT

public:
    explicit WorkspaceControllersOnDemand(WorkspaceCollaborators collaborators, QObject *parent = nullptr);
    // Cancels every running job; a job's result that arrives later finds no controller and is dropped.
    ~WorkspaceControllersOnDemand() override;

    // Answers the questions a controller asks one built after it and forwards what one tells another, between
    // the controllers built so far, then reads off the window's thread what those keep between runs. Called once,
    // after the last controller is asked for: a controller built later hears nothing from the others.
    void start();

    // ---- Feature controllers ----
    //
    // Each builds the controller when it is missing; the const ones hand out one already built.

    StatusAlertsController &statusAlerts();
    const StatusAlertsController &statusAlerts() const { return *m_statusAlerts; }
    UnsavedWrites &unsavedWrites();
    RecordingsController &recordings();
    const RecordingsController &recordings() const { return *m_recordings; }
    RecordingWatchController &watching();
    const RecordingWatchController &watching() const { return *m_watching; }
    ArchiveHealthController &archiveHealth();
    const ArchiveHealthController &archiveHealth() const { return *m_archiveHealth; }
    ArchiveSearchController &archiveSearch();
    const ArchiveSearchController &archiveSearch() const { return *m_archiveSearch; }
    ShownTranscriptController &shownTranscript();
    const ShownTranscriptController &shownTranscript() const { return *m_shownTranscript; }
    TranscriptSessionController &transcriptSession();
    const TranscriptSessionController &transcriptSession() const { return *m_transcriptSession; }
    ExistingTranscriptIntakeController &existingTranscriptIntake();
    const ExistingTranscriptIntakeController &existingTranscriptIntake() const { return *m_existingTranscriptIntake; }
    PeopleController &peopleCatalog();
    const PeopleController &peopleCatalog() const { return *m_peopleCatalog; }
    ReviewController &review();
    const ReviewController &review() const { return *m_review; }
    TranscriptionController &transcription();
    const TranscriptionController &transcription() const { return *m_transcription; }
    AutoTranscriptionQueueController &autoTranscriptionQueue();
    const AutoTranscriptionQueueController &autoTranscriptionQueue() const { return *m_autoTranscriptionQueue; }
    SavedTranscriptOpener &savedTranscriptOpener();
    WorkspaceNavigationController &navigation();
    const WorkspaceNavigationController &navigation() const { return *m_navigation; }
    RecordingOpeningController &recordingOpening();
    RecordingImportController &recordingImport();
    TranscriptSharingController &sharing();
    SampleArchiveController &sampleArchive();

    // ---- Collaborators ----

    // The archive every controller works on.
    const TranscriptStore &store() const { return *m_store; }
    const RecordingSourceStore &recordingSourceStore() const { return *m_recordingSourceStore; }
    ReviewPlaybackController &playbackController() const { return *m_playbackController; }
    // The health screen hands an unreadable record to the file manager, and the Supporting Files inspector a
    // supporting file to the desktop, to open or to show it: neither is opened by the application itself.
    WorkspacePlatformPort &platformPort() const { return *m_platformPort; }

protected:
    // Every controller, in their order.
    void buildEvery();

private:
    // The controllers in the order they are built: each stands on some of those before it only.
    enum class Part {
        statusAlerts,
        unsavedWrites,
        recordings,
        watching,
        shownTranscript,
        transcriptSession,
        existingTranscriptIntake,
        peopleCatalog,
        archiveHealth,
        review,
        transcription,
        autoTranscriptionQueue,
        savedTranscriptOpener,
        navigation,
        archiveSearch,
        recordingOpening,
        recordingImport,
        sharing,
        sampleArchive,
        count,
    };
    // Builds the part and what it stands on that is still missing, lowest first.
    void build(Part part);
    void make(Part part);
    bool isBuilt(Part part) const;

    // The archive folder, created when missing; the Application Support folder when it cannot be.
    QString archiveFolder() const;

    // ---- Collaborators ----
    //
    // Declared before the controllers, which are built from them; held by pointer so that a change to one of
    // them recompiles only the files that use it. What a single controller takes is moved out of the
    // collaborators as it is built.

    std::unique_ptr<WorkspaceCollaborators> m_collaborators;
    std::unique_ptr<TranscriptStore> m_store;
    std::unique_ptr<RecordingSourceStore> m_recordingSourceStore;
    std::unique_ptr<SampleArchiveProvider> m_sampleArchiveProvider;
    ReviewPlaybackController *m_playbackController;
    std::shared_ptr<WorkspacePlatformPort> m_platformPort;
    std::function<QDateTime()> m_now;
    QString m_archiveFolder;
    // The transcript files and the parsers, one value each that every controller using them holds.
    std::shared_ptr<const TranscriptFileStore> m_transcripts;
    std::shared_ptr<const RecordingFolderParser> m_parser;
    std::shared_ptr<const SourceArtifactParser> m_sourceArtifactParser;

    // ---- Feature controllers ----
    //
    // In the order they are built: each goes before those it stands on.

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

    bool m_isStarted = false;
};
