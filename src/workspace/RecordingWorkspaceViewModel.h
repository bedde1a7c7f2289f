#pragma once

#include "models/ArchiveHealth.h"
#include "models/MeetingRecording.h"
#include "models/Person.h"
#include "models/RecordingIndex.h"
#include "models/RecordingSource.h"
#include "models/ReviewBookmark.h"
#include "models/ReviewMediaSource.h"
#include "models/SourceArtifact.h"
#include "models/TranscriptDocument.h"
#include "models/TranscriptExportFormat.h"
#include "models/TranscriptSearchResult.h"
#include "services/ArchiveHealthInspector.h"
#include "services/AutoTranscriptionQueueStore.h"
#include "services/ExistingTranscriptImporter.h"
#include "services/RecordingFolderParser.h"
#include "services/RecordingInboxWatcher.h"
#include "services/RecordingNotificationServing.h"
#include "services/RecordingSourceStore.h"
#include "services/ReviewMediaResolver.h"
#include "services/SampleArchiveProvider.h"
#include "services/SourceArtifactParser.h"
#include "services/TranscriptStore.h"
#include "services/WhisperProvisioner.h"
#include "workspace/ArchiveScreen.h"
#include "workspace/ListedRecordings.h"
#include "workspace/Observed.h"
#include "workspace/PreparedRecordingStatuses.h"
#include "workspace/TranscriptionServiceFactory.h"
#include "workspace/WorkspacePlatformPort.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

enum class BackgroundPriority;

class ArchiveHealthController;
class AutoTranscriptionQueueController;
class ExistingTranscriptIntakeController;
class PeopleController;
class QUndoStack;
class RecordingWatchController;
class RecordingsController;
class ReviewController;
class ReviewPlaybackController;
class ShownTranscriptController;
class StatusAlertsController;
class TranscriptSessionController;
class TranscriptionController;

// The one controller of the window. It holds every piece of state the views show, runs every user command
// and every background job, and reports each outcome through the status line, the error alert and the
// stored status of each recording. It lives on the main thread; background work runs on worker threads and
// its result comes back here, where a result whose job was cancelled or superseded is dropped.
//
// Each observed value has its own change signal, emitted only when a write really changes it. Derived
// values are computed afresh on every read; some of them touch files (they say so) and are never read from
// paint or size code.
//
// The class is one type split by feature area: RecordingWorkspaceViewModel.cpp holds construction, and each
// RecordingWorkspaceViewModel<Area>.cpp one group of the operations declared below.
class RecordingWorkspaceViewModel : public QObject {
    Q_OBJECT

public:

    // Everything the view model works with, built by the application once and kept for the life of the view
    // model. Tests use real stores in a temporary folder and replace only what a test cannot run.
    struct Collaborators {
        RecordingFolderParser parser;
        TranscriptStore store;
        std::shared_ptr<WhisperProvisioner> whisperProvisioner;
        RecordingSourceStore recordingSourceStore;
        RecordingInboxWatcher recordingInboxWatcher;
        SampleArchiveProvider sampleArchiveProvider;
        SourceArtifactParser sourceArtifactParser;
        // None: an ExistingTranscriptImporter.
        std::shared_ptr<const ExistingTranscriptImporting> existingTranscriptImporter;
        std::shared_ptr<RecordingNotificationServing> recordingNotificationService;
        ReviewMediaResolver reviewMediaResolver;
        // Shared with the review views; the view model becomes its parent when it has none.
        ReviewPlaybackController *playbackController = nullptr;
        AutoTranscriptionQueueStore autoTranscriptionQueueStore;
        // None: an ArchiveHealthInspector of the archive folder.
        std::shared_ptr<const ArchiveHealthInspecting> archiveHealthInspector;
        // None: the whisper command line with our diarization engine.
        TranscriptionServiceFactory transcriptionServiceFactory;
        std::shared_ptr<WorkspacePlatformPort> platformPort;
        // The current time; tests move it on by hand.
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        // How often the watched folders are checked, and the elapsed-time ticker's step.
        std::chrono::milliseconds watchInterval = std::chrono::seconds(4);
        std::chrono::milliseconds transcriptionTickInterval = std::chrono::seconds(1);
    };

    explicit RecordingWorkspaceViewModel(Collaborators collaborators, QObject *parent = nullptr);
    // Cancels every running job; a job's result that arrives later finds no view model and is dropped.
    ~RecordingWorkspaceViewModel() override;

    // ---- Observed state ----

    bool isSidebarVisible() const { return m_isSidebarVisible.get(); }
    const QString &archiveSearchQuery() const { return m_archiveSearchQuery.get(); }
    const QList<TranscriptSearchResult> &archiveSearchResults() const { return m_archiveSearchResults.get(); }
    const std::optional<qsizetype> &archiveSearchSelectionIndex() const { return m_archiveSearchSelectionIndex.get(); }
    const std::optional<QUuid> &archiveSearchPersonID() const { return m_archiveSearchPersonID.get(); }
    ArchiveScreen archiveScreen() const { return m_archiveScreen.get(); }
    bool isViewingArchiveSearch() const { return archiveScreen() == ArchiveScreen::search; }
    bool isViewingArchiveHealth() const { return archiveScreen() == ArchiveScreen::health; }
    // A transcript opened from either archive list.
    bool isViewingArchiveSearchResult() const
    {
        return archiveScreen() == ArchiveScreen::openedFromSearch || archiveScreen() == ArchiveScreen::openedFromHealth;
    }
    bool isViewingArchiveHealthResult() const { return archiveScreen() == ArchiveScreen::openedFromHealth; }
    const std::optional<QString> &selectedSourceArtifactID() const { return m_selectedSourceArtifactID.get(); }
    qsizetype savedTranscriptCount() const { return m_savedTranscriptCount.get(); }
    bool hasSampleArchive() const { return m_hasSampleArchive.get(); }
    // The stored transcript files that do not read as transcripts, as the last background count found them.
    const QSet<QString> &unreadableTranscriptFiles() const { return m_unreadableTranscriptFiles.get(); }

    // The values the views also write: the frame shows and hides the sidebar, the search screen moves the
    // highlight, the Supporting Files inspector chooses the file it highlights.
    void setSidebarVisible(bool visible) { m_isSidebarVisible.set(visible); }
    void setArchiveSearchSelectionIndex(std::optional<qsizetype> index) { m_archiveSearchSelectionIndex.set(index); }
    void setSelectedSourceArtifactID(std::optional<QString> id) { m_selectedSourceArtifactID.set(std::move(id)); }

    // ---- Feature controllers ----

    StatusAlertsController &statusAlerts() { return *m_statusAlerts; }
    const StatusAlertsController &statusAlerts() const { return *m_statusAlerts; }
    RecordingsController &recordings() { return *m_recordings; }
    const RecordingsController &recordings() const { return *m_recordings; }
    RecordingWatchController &watching() { return *m_watching; }
    const RecordingWatchController &watching() const { return *m_watching; }
    ArchiveHealthController &archiveHealth() { return *m_archiveHealth; }
    const ArchiveHealthController &archiveHealth() const { return *m_archiveHealth; }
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

    // ---- Collaborators the views read ----

    // The views ask it for each listed recording's saved file.
    const TranscriptStore &store() const { return m_store; }
    const RecordingSourceStore &recordingSourceStore() const { return m_recordingSourceStore; }
    ReviewPlaybackController &playbackController() const { return *m_playbackController; }
    // The health screen hands an unreadable record to the file manager, and the Supporting Files inspector a
    // supporting file to the desktop, to open or to show it: neither is opened by the application itself.
    WorkspacePlatformPort &platformPort() const { return *m_platformPort; }

    // ---- Derived workspace state (computed on every read) ----

    bool isSidebarAvailable() const;
    bool isInTranscriptArchive() const;
    bool canSwitchWorkspaceSections() const;
    bool canReturnToRecordingChoices() const;
    std::optional<MeetingRecording> recordingForSidebar() const;
    // The listed recording whose folder the shown transcript names.
    std::optional<MeetingRecording> currentTranscriptRecording() const;
    // Asks the transcript store, which may move an older file to its current name first.
    std::optional<QString> currentSavedTranscriptURL() const;

    // ---- Import: remembered folders, importing a folder, the recording list ----

    // Returns once the parsed folders have been applied, or dropped because an import or a forget came
    // between.
    QCoro::Task<> loadRememberedRecordingSourcesInBackground(bool selectSingleRecording);
    void importFolderInBackground(const QString &folderPath);
    void openRecordingFolderImporter();
    void applyRememberedRecordings(const QList<MeetingRecording> &recordings, bool selectSingleRecording);
    void forgetRecordingSources();

    // ---- Opening a recording ----

    void selectRecording(const MeetingRecording &recording);
    void revealInFinder(const MeetingRecording &recording);
    // Closes the open recording and its transcript for the recording list; only while the list can be shown.
    void returnToRecordingChoices();
    // Whatever the list's filter hides: the user asked for this recording by clicking its notification.
    void openRecordingNotification(const QString &recordingID);

    // ---- Watching folders ----

    // Stores the switch with the folder's baseline, then reloads the list and says so on the status line.
    QCoro::Task<> setWatching(bool watching, QString sourceID);

    // ---- Archive health and the archive surfaces ----

    void showArchiveHealth();
    void showArchiveSearch();
    void returnToRecordingChoicesFromArchiveSearch();
    void returnToArchiveSearchResults();
    void openArchiveHealthItem(const ArchiveHealthItem &item);

    // ---- Archive search ----

    QString archiveSearchStatusText() const;
    void refreshSavedTranscriptCountInBackground();
    void refreshSavedTranscriptCount();
    void updateArchiveSearchQuery(const QString &query);
    void refreshArchiveSearch(bool updatingStatus);
    void updateArchiveSearchPersonID(const std::optional<QUuid> &personID);
    void moveArchiveSearchSelection(qsizetype step);
    void openSelectedArchiveSearchResult();
    void openArchiveSearchResult(const TranscriptSearchResult &result);
    void clearArchiveSearch();

    // ---- Sharing and export ----

    void share(TranscriptExportFormat format);
    // Asks where to write the export of the shown transcript, then writes it.
    void exportTranscript(TranscriptExportFormat format);

    // ---- The included sample ----

    void openSampleArchive();
    void resetSampleArchive();
    void removeSampleArchive();

signals:
    void isSidebarVisibleChanged();
    void archiveSearchQueryChanged();
    void archiveSearchResultsChanged();
    void archiveSearchSelectionIndexChanged();
    void archiveSearchPersonIDChanged();
    void archiveScreenChanged();
    void selectedSourceArtifactIDChanged();
    void savedTranscriptCountChanged();
    void hasSampleArchiveChanged();
    void unreadableTranscriptFilesChanged();

private:
    template <typename T>
    using Property = Observed<RecordingWorkspaceViewModel, T>;

    // ---- Construction ----

    // The archive folder, created when missing; the Application Support folder when it cannot be.
    QString archiveFolder() const;
    TranscriptionServiceFactory defaultTranscriptionServiceFactory() const;
    void cancelAllWork();

    // ---- Derived workspace state ----

    // ---- Import: remembered folders, importing a folder, the recording list ----

    // The load as a step of a flow whose task can be cancelled: its list is dropped once that task is.
    QCoro::Task<> loadRememberedRecordingSources(bool selectSingleRecording, std::stop_token task,
                                                 QHash<QString, QList<MeetingRecording>> alreadyParsed);
    QCoro::Task<> importFolder(QString folderPath, quint64 generation, std::stop_token task);
    // Whether applying a reload may show the sidebar and say what the list holds on the status line. The watch
    // loop's reloads may not: they come every few seconds, and the user's hidden sidebar or a run's progress
    // line would not stay as they are.
    enum class ListFeedback { shown, noticeOnly };
    // The recordings in list order, with their statuses already prepared by a reload (none: worked out here).
    void applyRememberedRecordings(ListedRecordings listed, bool selectSingleRecording,
                                   const std::optional<PreparedRecordingStatuses> &prepared,
                                   ListFeedback feedback = ListFeedback::shown);
    void closeArchiveScreens();

    // ---- Opening a recording ----

    void refreshSourceArtifacts(const MeetingRecording &recording);
    void showUnreadableTranscript(const MeetingRecording &recording, bool isSample, const Error &error);

    // ---- Archive health and the archive surfaces ----

    // Leaving the shown transcript for a list also stops its playback: no sound may go on with no control on
    // screen.
    void closeShownTranscript();
    // What every way of leaving the shown transcript (closing it, or showing another recording's) must do: its
    // media stops and is let go, and its selected turns are forgotten, since their numbers mean nothing in the
    // next transcript.
    void leaveShownTranscript();
    // Leaves a transcript opened from an archive list for the recording list: the list it came from no
    // longer shows what it was opened from.
    void forgetOpenedArchiveResult();

    // ---- Archive search ----

    QCoro::Task<> runSavedTranscriptCount();
    // Counts the saved transcripts again when the store's files came or went since the last count.
    void refreshSavedTranscriptCountIfChanged();

    // Tests show a recording's transcript, or one from the archive, through this alone.
    friend class ShownTranscriptTestAccess;

    // ---- People ----

    // The archive search's person filter follows a merged person to the one kept, and lets go of one no longer
    // listed.
    void followMergedPerson(const QUuid &first, const QUuid &second, const QUuid &keeping);
    void dropUnlistedSearchPerson();

    // ---- Sharing ----

    void presentSharingPicker(const QString &filePath);

    // ---- The included sample ----

    // The sample's transcript is shown, or its recording is open.
    bool isSampleOpen() const;

    // ---- Feature controllers ----
    //
    // Declared first, so that they outlive every job and writer below that reports through them.

    std::unique_ptr<StatusAlertsController> m_statusAlerts;
    std::unique_ptr<RecordingsController> m_recordings;
    std::unique_ptr<RecordingWatchController> m_watching;
    std::unique_ptr<ArchiveHealthController> m_archiveHealth;
    std::unique_ptr<ShownTranscriptController> m_shownTranscript;
    std::unique_ptr<TranscriptSessionController> m_transcriptSession;
    std::unique_ptr<ExistingTranscriptIntakeController> m_existingTranscriptIntake;
    std::unique_ptr<PeopleController> m_peopleCatalog;
    std::unique_ptr<ReviewController> m_review;
    std::unique_ptr<TranscriptionController> m_transcription;
    std::unique_ptr<AutoTranscriptionQueueController> m_autoTranscriptionQueue;

    // ---- Observed state ----

    Property<bool> m_isSidebarVisible{this, &RecordingWorkspaceViewModel::isSidebarVisibleChanged, true};
    Property<QString> m_archiveSearchQuery{this, &RecordingWorkspaceViewModel::archiveSearchQueryChanged};
    Property<QList<TranscriptSearchResult>> m_archiveSearchResults{this, &RecordingWorkspaceViewModel::archiveSearchResultsChanged};
    Property<std::optional<qsizetype>> m_archiveSearchSelectionIndex{
        this, &RecordingWorkspaceViewModel::archiveSearchSelectionIndexChanged};
    Property<std::optional<QUuid>> m_archiveSearchPersonID{this, &RecordingWorkspaceViewModel::archiveSearchPersonIDChanged};
    Property<ArchiveScreen> m_archiveScreen{this, &RecordingWorkspaceViewModel::archiveScreenChanged,
                                            ArchiveScreen::none};
    Property<std::optional<QString>> m_selectedSourceArtifactID{
        this, &RecordingWorkspaceViewModel::selectedSourceArtifactIDChanged};
    Property<qsizetype> m_savedTranscriptCount{this, &RecordingWorkspaceViewModel::savedTranscriptCountChanged};
    Property<bool> m_hasSampleArchive{this, &RecordingWorkspaceViewModel::hasSampleArchiveChanged};
    Property<QSet<QString>> m_unreadableTranscriptFiles{this, &RecordingWorkspaceViewModel::unreadableTranscriptFilesChanged};

    // ---- Bookkeeping of the running jobs (unobserved) ----
    //
    // A job holds a copy of its task's stop source: cancelling the task asks the job, and any worker it
    // waits for, to stop, and the job drops its result when it resumes. A generation is a counter that a
    // finishing job compares with the value it started under.

    std::optional<std::stop_source> m_importTask;
    std::optional<QString> m_pendingNotificationRecordingID;

    // ---- Archive search and people (unobserved) ----

    // The set of stored transcript files when the saved transcripts were last counted.
    std::optional<quint64> m_countedTranscriptFiles;

    // ---- Collaborators ----

    RecordingFolderParser m_parser;
    TranscriptStore m_store;
    RecordingSourceStore m_recordingSourceStore;
    SampleArchiveProvider m_sampleArchiveProvider;
    SourceArtifactParser m_sourceArtifactParser;
    ReviewPlaybackController *m_playbackController;
    std::shared_ptr<WorkspacePlatformPort> m_platformPort;
    std::function<QDateTime()> m_now;
};
