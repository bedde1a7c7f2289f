#pragma once

#include "models/ArchiveHealth.h"
#include "models/AutoTranscriptionQueue.h"
#include "models/LocalModelInstallState.h"
#include "models/MeetingRecording.h"
#include "models/ParsedTranscriptBody.h"
#include "models/Person.h"
#include "models/RecordingIndex.h"
#include "models/RecordingSource.h"
#include "models/ReviewBookmark.h"
#include "models/ReviewMediaSource.h"
#include "models/SourceArtifact.h"
#include "models/TranscriptBlock.h"
#include "models/TranscriptDocument.h"
#include "models/TranscriptExportFormat.h"
#include "models/TranscriptSearchResult.h"
#include "models/WhisperCommandConfiguration.h"
#include "models/WhisperModel.h"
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
#include "services/TranscriptionService.h"
#include "services/WhisperProvisioner.h"
#include "services/WhisperToolDescription.h"
#include "workspace/ArchiveScreen.h"
#include "workspace/ListedRecordings.h"
#include "workspace/Observed.h"
#include "workspace/PreparedRecordingStatuses.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/SerialFileWriter.h"
#include "workspace/SpeakerRepairUndoCommand.h"
#include "workspace/SplitTurnAvailability.h"
#include "workspace/TranscriptTypingUndoCommand.h"
#include "workspace/WorkspacePlatformPort.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>

enum class BackgroundPriority;

class ArchiveHealthController;
class QUndoStack;
class RecordingWatchController;
class RecordingsController;
class StatusAlertsController;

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
    // One speaker of the open transcript: the label as the body writes it, and the name it is shown with.
    struct SpeakerNameEntry {
        QString canonicalName;
        QString displayName;

        bool operator==(const SpeakerNameEntry &) const = default;
    };

    using TranscriptionServiceFactory = std::function<std::shared_ptr<const TranscriptionService>(
        const WhisperCommandConfiguration &configuration, TranscriptionLanguage language, WhisperModel model)>;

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

    const std::optional<TranscriptDocument> &transcript() const { return m_transcript.get(); }
    bool isTranscribing() const { return m_isTranscribing.get(); }
    bool isBatchTranscribing() const { return m_isBatchTranscribing.get(); }
    bool isSidebarVisible() const { return m_isSidebarVisible.get(); }
    const LocalModelInstallState &modelInstallState() const { return m_modelInstallState.get(); }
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
    const QList<SourceArtifact> &existingTranscriptCandidates() const { return m_existingTranscriptCandidates.get(); }
    bool isDiscoveringExistingTranscripts() const { return m_isDiscoveringExistingTranscripts.get(); }
    bool isPromotingExistingTranscript() const { return m_isPromotingExistingTranscript.get(); }
    qsizetype savedTranscriptCount() const { return m_savedTranscriptCount.get(); }
    bool shouldTranscribeAfterModelInstall() const { return m_shouldTranscribeAfterModelInstall.get(); }
    bool shouldTranscribeAllAfterModelInstall() const { return m_shouldTranscribeAllAfterModelInstall.get(); }
    const std::optional<QString> &batchProgressText() const { return m_batchProgressText.get(); }
    double transcriptionElapsedSeconds() const { return m_transcriptionElapsedSeconds.get(); }
    WhisperModel selectedWhisperModel() const { return m_selectedWhisperModel.get(); }
    TranscriptionLanguage selectedTranscriptionLanguage() const { return m_selectedTranscriptionLanguage.get(); }
    const std::set<WhisperModel> &installedWhisperModels() const { return m_installedWhisperModels.get(); }
    // The whisper tool transcription would run, as last looked at; none before the first look.
    const std::optional<WhisperToolDescription> &whisperTool() const { return m_whisperTool.get(); }
    const QSet<int> &selectedTranscriptBlockIDs() const { return m_selectedTranscriptBlockIDs.get(); }
    const QList<Person> &people() const { return m_people.get(); }
    bool hasSampleArchive() const { return m_hasSampleArchive.get(); }
    // The stored transcript files that do not read as transcripts, as the last background count found them.
    const QSet<QString> &unreadableTranscriptFiles() const { return m_unreadableTranscriptFiles.get(); }
    const std::optional<QString> &selectedReviewSourceID() const { return m_selectedReviewSourceID.get(); }
    const std::optional<ReviewBookmarkNavigationRequest> &reviewBookmarkNavigationRequest() const
    {
        return m_reviewBookmarkNavigationRequest.get();
    }
    const AutoTranscriptionQueueSnapshot &autoTranscriptionQueue() const { return m_autoTranscriptionQueue.get(); }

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

    // ---- Collaborators the views read ----

    // The views ask it for each listed recording's saved file, and create people through its people store.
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
    QString transcriptionProgressText() const;
    bool isSampleTranscript() const;
    // Reads the people catalog to show linked speakers under their people's names.
    QList<TranscriptBlock> transcriptBlocks() const;
    QList<SpeakerNameEntry> speakerNameEntries() const;
    QStringList visibleSpeakerNames() const;
    int speakerPaletteSlot(const QString &speakerName) const;
    // The palette slot of each of `transcriptBlocks()`, by the label its turn has in the body (a linked
    // person's name does not change a speaker's colour); none for a block without speaker.
    QList<std::optional<int>> transcriptBlockPaletteSlots() const;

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

    // ---- Automatic transcription queue ----

    void enqueueAutoTranscription(const MeetingRecording &recording, const RecordingSource &source);
    void cancelAutoTranscription(const QUuid &itemID);
    void retryAutoTranscription(const QUuid &itemID);
    void setAutoTranscriptionQueuePaused(bool paused);
    QList<AutoTranscriptionQueueItem> visibleAutoTranscriptionQueueItems() const;
    void setWatchedRootImportMode(WatchedRootImportMode mode, WhisperModel model, TranscriptionLanguage language,
                                  const QString &sourceID);
    QString autoTranscriptionConfigurationStatus(const RecordingSource &source) const;
    void startAutoTranscriptionQueueIfNeeded();
    bool isAutoTranscribing() const;

    // ---- Manual and batch transcription ----

    bool canTranscribe() const;
    void transcribe();
    void cancelTranscription();
    std::optional<QString> detectedTranscriptionLanguageText() const;
    bool canTranscribeAll() const;
    // The same for a caller that has just looked up the saved transcripts of all the user's recordings: those
    // that have none.
    bool canTranscribeAll(const QList<MeetingRecording> &withoutSavedTranscripts) const;
    bool hasSavedTranscriptsInInbox() const;
    void transcribeAllRecordings();

    // ---- Language and model selection, model installation ----

    void selectTranscriptionLanguage(TranscriptionLanguage language, bool installIfNeeded);
    void selectWhisperModel(WhisperModel model, bool installIfNeeded);
    void installLocalModel(bool thenTranscribe, bool thenTranscribeAll);
    void cancelModelInstall();
    // Looks for the whisper tool again and asks it its version, on a worker thread; `whisperTool` follows.
    void refreshWhisperTool();

    // ---- Existing transcript intake ----

    void discoverExistingTranscriptCandidates(const MeetingRecording &recording);
    void promoteExistingTranscript(const SourceArtifact &candidate);
    QCoro::Task<> promoteExistingTranscriptAndWait(SourceArtifact candidate);
    void cancelExistingTranscriptIntake();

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

    // ---- Saving the open transcript, block selection, speaker repair ----

    // Writes the shown transcript where it belongs (the sample's file, the open recording's transcript, else
    // a plain saved transcript) and reports the outcome; the shown transcript keeps the edit either way.
    void persistCurrentTranscript(const QString &status);
    void toggleTranscriptBlockSelection(int blockID);
    void clearTranscriptBlockSelection();
    // The undoable repairs register under "Reassign Speaker" and "Merge Speakers" on the stack given.
    void reassignSelectedTranscriptBlocks(const QString &label, QUndoStack *undoManager);
    void mergeSpeaker(const QString &sourceLabel, const QString &targetLabel, QUndoStack *undoManager);

    // ---- Transcript editing ----

    // Typing: the shown transcript changes at once, and is saved a moment later, off the window's thread,
    // together with the keystrokes that follow. With a stack, the typing is a step on it, one per run of
    // keystrokes in the same turn.
    void updateTranscriptBlock(int blockID, const QString &text, QUndoStack *undoManager = nullptr);
    // Saves what was typed now rather than a moment later: the user left the turn.
    void saveTypedTextNow();
    // Saves what was typed and waits until it is written: before another transcript is shown or another
    // write of the archive's transcripts, and at quit.
    void finishTypedTextSaving();
    void updateTranscriptBody(const QString &body);
    SplitTurnAvailability splitTurnAvailability(int blockID, const std::optional<TextRange> &selectedRange) const;
    // Registers "Split Turn" on the stack given.
    bool splitTranscriptTurn(int blockID, const std::optional<TextRange> &selectedRange, QUndoStack *undoManager);
    void updateSpeakerName(const QString &canonicalName, const QString &displayName);
    // The speaker of every block of the body that has one of at most 60 characters, in block order.
    static QStringList detectedSpeakerLabels(const QString &body);
    // The body with every speaker heading that names the old label naming the new one.
    static QString replacingSpeakerLabel(const QString &oldLabel, const QString &newLabel, const QString &body);

    // ---- People and person assignment ----

    std::optional<Person> personAssigned(const QString &speakerLabel) const;
    QList<PersonRankingSection> personPickerSections(const QString &query) const;
    void assignPerson(const std::optional<QUuid> &personID, const QString &speakerLabel);
    void useFreeMeetingLabel(const QString &speakerLabel);
    // Adds a person to the catalog and lists it at once, so that linking it right after finds it; a refusal of
    // the catalog goes to the error alert and gives none.
    std::optional<Person> createPerson(const QString &name, const std::optional<QString> &organization);
    bool updatePerson(const QUuid &personID, const QString &name, const std::optional<QString> &organization);
    void mergePeople(const QUuid &first, const QUuid &second, const QUuid &keeping);
    void refreshPeople();
    // Registers "Assign Person" on the stack given.
    void reassignSelectedTranscriptBlocks(const QUuid &personID, QUndoStack *undoManager);
    QStringList personReferenceWarnings() const;

    // ---- Review bookmarks, playback preparation, media relinking ----

    QList<ReviewBookmark> reviewBookmarks() const;
    void navigateToReviewBookmark(const ReviewBookmark &bookmark);
    void prepareReviewPlayback();
    std::optional<ReviewMediaSource> activeReviewSource() const;
    std::optional<ReviewMediaResolution> activeReviewMediaResolution() const;
    // Without a position the player's current one.
    void selectReviewSource(const QString &sourceID, std::optional<double> positionSeconds);
    void locateReviewMedia();
    bool relinkActiveReviewMedia(const QString &filePath);
    void addReviewBookmark();
    void updateReviewBookmark(const QUuid &bookmarkID, const std::optional<QString> &label,
                              const std::optional<QString> &note);
    void removeReviewBookmark(const QUuid &bookmarkID);

    // ---- Sharing and export ----

    void share(TranscriptExportFormat format);
    // Asks where to write the export of the shown transcript, then writes it.
    void exportTranscript(TranscriptExportFormat format);

    // ---- The included sample ----

    void openSampleArchive();
    void resetSampleArchive();
    void removeSampleArchive();

signals:
    void transcriptChanged();
    void isTranscribingChanged();
    void isBatchTranscribingChanged();
    void isSidebarVisibleChanged();
    void modelInstallStateChanged();
    void archiveSearchQueryChanged();
    void archiveSearchResultsChanged();
    void archiveSearchSelectionIndexChanged();
    void archiveSearchPersonIDChanged();
    void archiveScreenChanged();
    void selectedSourceArtifactIDChanged();
    void existingTranscriptCandidatesChanged();
    void isDiscoveringExistingTranscriptsChanged();
    void isPromotingExistingTranscriptChanged();
    void savedTranscriptCountChanged();
    void shouldTranscribeAfterModelInstallChanged();
    void shouldTranscribeAllAfterModelInstallChanged();
    void batchProgressTextChanged();
    void transcriptionElapsedSecondsChanged();
    // Any of what a transcription's progress line shows: whether one runs, alone or in a batch, its elapsed
    // time, and the status line that names its step.
    void transcriptionProgressChanged();
    void selectedWhisperModelChanged();
    void selectedTranscriptionLanguageChanged();
    void installedWhisperModelsChanged();
    void whisperToolChanged();
    void selectedTranscriptBlockIDsChanged();
    void peopleChanged();
    void hasSampleArchiveChanged();
    void unreadableTranscriptFilesChanged();
    void selectedReviewSourceIDChanged();
    void reviewBookmarkNavigationRequestChanged();
    void autoTranscriptionQueueChanged();

private:
    template <typename T>
    using Property = Observed<RecordingWorkspaceViewModel, T>;

    struct BatchTranscriptionCounts {
        int transcribed = 0;
        int skipped = 0;
        int failed = 0;
    };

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

    // ---- Automatic transcription queue ----

    void persistAutoTranscriptionQueue();
    // The first item in queue order with this id.
    std::optional<qsizetype> autoTranscriptionItemIndex(const QUuid &itemID) const;
    // The included sample's transcript counts for the sample; a lookup that fails counts as none.
    bool hasSavedTranscriptForQueue(const MeetingRecording &recording) const;
    // The runner's loop; stopping the task ends the running item's transcription.
    QCoro::Task<> runAutoTranscriptionQueue(std::stop_source task);
    // The index of the item the runner takes next; none while it may take none.
    std::optional<qsizetype> nextAutoTranscriptionItemIndex() const;
    // True to go on with the next item.
    QCoro::Task<bool> processAutoTranscriptionItem(qsizetype index, std::stop_token task);
    std::optional<QString> autoTranscriptionPreflightFailure(const AutoTranscriptionQueueItem &item) const;
    void beginAutoTranscriptionItem(qsizetype index, const MeetingRecording &recording);
    QCoro::Task<Result<TranscriptDocument>> transcribeAutoTranscriptionItem(AutoTranscriptionQueueItem item,
                                                                            std::stop_token task);
    void showAutoTranscriptionProgress(const QUuid &itemID, const QString &message);
    void finishSuccessfulAutoTranscription(TranscriptDocument transcript, const AutoTranscriptionQueueItem &item);
    void finishAutoTranscriptionItem(qsizetype index, AutoTranscriptionQueueState state, const QString &detail);
    void restoreCanceledAutoTranscriptionItem(const AutoTranscriptionQueueItem &item);
    // The recording's run is over without a transcript of its own: its status is the one it would have
    // without the run, not the "in progress" of a run that no longer exists.
    void settleAutoTranscribedRecording(const MeetingRecording &recording);

    // ---- Manual and batch transcription, progress ----

    void startTranscriptionTimer();
    void showTranscriptionElapsedTime();
    // Carries over what the user built on the previous transcript: speaker colours, bookmarks, review media.
    void prepareRetranscribedDocument(TranscriptDocument &transcript,
                                      const std::optional<TranscriptDocument> &previousTranscript) const;
    // A run is tied to the recording it started for, whichever recording is open when it ends.
    QCoro::Task<> runTranscription(MeetingRecording recording, std::stop_token task);
    // Snapshots the supporting files, carries over what the user built on the recording's own transcript,
    // shows the result while the recording is open and saves it as the recording's transcript.
    VoidResult publishTranscription(TranscriptDocument transcript, const MeetingRecording &recording);
    void finishTranscription(const MeetingRecording &recording, const VoidResult &outcome);
    // The service for a ready configuration, with the language and model selected now.
    std::shared_ptr<const TranscriptionService> transcriberFor(const WhisperCommandConfiguration &configuration) const;
    // A run or a model download holds the batch back, whatever the recordings.
    bool isBatchHeldBack() const;
    QCoro::Task<> runBatchTranscription(QList<MeetingRecording> recordings, int alreadySavedCount,
                                        int missingMediaCount, std::stop_token task);
    QCoro::Task<Result<BatchTranscriptionCounts>> processBatch(QList<MeetingRecording> recordings,
                                                               std::shared_ptr<const TranscriptionService> transcriber,
                                                               std::stop_token task);
    void showBatchProgress(qsizetype index, const QList<MeetingRecording> &recordings, const MeetingRecording &recording);
    QCoro::Task<Result<TranscriptDocument>> transcribeBatchRecording(
        MeetingRecording recording, qsizetype index, qsizetype totalCount,
        std::shared_ptr<const TranscriptionService> transcriber, std::stop_token task);
    // Saves only where the recording has no transcript; one that appeared during the run is kept, and the
    // save fails with authoritativeTranscriptExists.
    VoidResult saveBatchTranscript(TranscriptDocument transcript, const MeetingRecording &recording);
    void finishBatchTranscription(int transcribedCount, int skippedCount, int failedCount);
    void finishBatchRun(const std::optional<Error> &failure);

    // ---- Language and model selection, model installation ----

    // The installed models as the provisioner finds them, and the selected model's state by that set.
    void refreshModelInstallState();
    QCoro::Task<> runModelInstall(quint64 generation, std::stop_token task);
    // A configuration of the selected model and language ready to run, in the provisioner's three steps: the
    // choice stored here, the model made ready on a worker (downloaded when missing; stopping the token cancels
    // the download), the set-up saved here. `showDownload`, when given, is handed on the main thread the status
    // text of a running download's progress.
    QCoro::Task<Result<WhisperCommandConfiguration>>
    ensureWhisperConfiguration(std::stop_token task, std::function<void(const QString &)> showDownload = {});
    // The status line after a failed set-up: "Transcription tool not found" when that is why, else the given one.
    QString setUpFailureStatus(const Error &error, const QString &otherwise) const;
    QCoro::Task<> runWhisperToolRefresh();

    // ---- Existing transcript intake ----

    QCoro::Task<> runExistingTranscriptDiscovery(MeetingRecording recording, quint64 generation, std::stop_token task);
    QCoro::Task<> runExistingTranscriptPromotion(SourceArtifact candidate, std::stop_source task);
    void finishExistingTranscriptPromotion(const Result<TranscriptDocument> &promoted, const MeetingRecording &recording);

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

    // ---- Saving the open transcript, speaker repair and its undo ----

    // Tests show a recording's transcript, or one from the archive, through this alone.
    friend class ShownTranscriptTestAccess;

    // The recording the shown transcript is saved as, and marked saved for: the open one, unless the shown
    // transcript is the sample's.
    std::optional<MeetingRecording> savedRecording() const;
    // Writes the shown transcript where it belongs: the sample's file, the recording's transcript, else a
    // plain saved transcript. Runs on any thread.
    static Result<QString> writeShownTranscript(const TranscriptStore &store, const TranscriptDocument &transcript,
                                                const std::optional<MeetingRecording> &recording);
    // The outcome of a write of the shown transcript, in the status line, the count and the status of the
    // recording it was saved as.
    void reportTranscriptSave(const Result<QString> &written, const std::optional<MeetingRecording> &recording,
                              const QString &status);
    // Whether the recording is shown as saved and its index entry, under its current identifier, says so
    // already: saving its transcript again then leaves its status as it is.
    bool isRecordedAsSaved(const MeetingRecording &recording) const;
    // Gives the label to every selected block that carries another speaker, and to every selected untimed
    // split turn without one; whether any block changed.
    bool relabelSelectedBlocks(QList<TranscriptBlock> &blocks, const QString &label) const;
    // The common end of the undoable edits: publishes and saves the shown transcript with the edit's body and
    // speaker maps, then puts the edit on the undo stack when one is given, whatever the save's outcome.
    void commitUndoableEdit(const QString &body, const QMap<QString, QString> &speakerNames,
                            const QMap<QString, QUuid> &speakerPersonIDs, const QString &status,
                            QUndoStack *undoManager, const QString &actionName);
    void registerSpeakerRepairUndo(SpeakerEdit edit, QUndoStack *undoManager, const QString &actionName);
    // Puts back what the edit changed, when the edit's transcript is shown and its body is still the one the
    // edit left, and returns the inverse edit; none when it did nothing.
    std::optional<SpeakerEdit> restoreSpeakerRepairTranscript(const SpeakerEdit &edit, bool undoing);

    // ---- Transcript editing ----

    // Shows the transcript with the new body; false when nothing changed. A body whose turns keep their
    // headings and speakers keeps the speakers' colours and the block selection without looking at every turn.
    bool publishTranscriptBody(const QString &body,
                               ParsedTranscriptBody::BlockTextEdit edit = ParsedTranscriptBody::BlockTextEdit::turnsChanged);
    // Hands the shown transcript, as it is now, to the writer, which saves it with the keystrokes that follow.
    void saveTypedTranscript();
    // Puts back a turn's text from before typing, when that transcript is shown and the turn still holds the
    // typed text; false when it did nothing.
    bool revertTypedText(const TypedTurnText &change, bool undoing);
    // Counts the saved transcripts again when the store's files came or went since the last count.
    void refreshSavedTranscriptCountIfChanged();

    // The body read into blocks, from the last reading when it is the same body.
    ParsedTranscriptBody &parsedBody(const QString &body);
    // The shown body's blocks, taken from the last edit's reading while it is the shown body: the editor asks
    // after every keystroke, and reading a two-hour body again each time would cost more than saving it.
    QList<TranscriptBlock> shownBodyBlocks() const;
    // A typed speaker label or display name as it is written into headings: trimmed, each run of inner line
    // breaks and tabs one blank; refused when longer than the speaker lists show.
    static Result<QString> typedSpeakerName(const QString &typed);
    // Whether a speaker other than the one known by this canonical label is shown under the name, so that a
    // rename to it would silently join the two speakers' headings.
    bool isShownByAnotherSpeaker(const QString &canonicalName, const QString &name) const;
    static QString speakerNameTakenMessage(const QString &name);
    // Gives the speaker its new display name (none stored when it is the label itself), rewrites the headings
    // that showed the previous one and reconciles the palette.
    static void renameSpeaker(TranscriptDocument &transcript, const QString &canonicalName, const QString &newName);

    // ---- People ----

    // The active person the id leads to through merges; none when it leads nowhere (a missing person, a merge
    // cycle) or the catalog cannot be read.
    std::optional<Person> resolvedPerson(const QUuid &personID) const;
    // What the shown transcript's linked people stand for, read from the catalog once until it changes: the
    // editor and the speaker list ask after every keystroke.
    QHash<QUuid, PersonReferenceResolution> linkedPeople() const;
    QString uniqueLocalSpeakerLabel(const Person &person, const TranscriptDocument &transcript) const;

    // ---- Review ----

    VoidResult persistReviewTranscriptThrowing(const TranscriptDocument &transcript);
    // Saves a review edit, reporting a failure in the alert and the status line; whether it was saved.
    bool persistReviewEdit(const TranscriptDocument &transcript);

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

    // ---- Observed state ----

    Property<std::optional<TranscriptDocument>> m_transcript{this, &RecordingWorkspaceViewModel::transcriptChanged};
    Property<bool> m_isTranscribing{this, &RecordingWorkspaceViewModel::isTranscribingChanged};
    Property<bool> m_isBatchTranscribing{this, &RecordingWorkspaceViewModel::isBatchTranscribingChanged};
    Property<bool> m_isSidebarVisible{this, &RecordingWorkspaceViewModel::isSidebarVisibleChanged, true};
    Property<LocalModelInstallState> m_modelInstallState{this, &RecordingWorkspaceViewModel::modelInstallStateChanged};
    Property<QString> m_archiveSearchQuery{this, &RecordingWorkspaceViewModel::archiveSearchQueryChanged};
    Property<QList<TranscriptSearchResult>> m_archiveSearchResults{this, &RecordingWorkspaceViewModel::archiveSearchResultsChanged};
    Property<std::optional<qsizetype>> m_archiveSearchSelectionIndex{
        this, &RecordingWorkspaceViewModel::archiveSearchSelectionIndexChanged};
    Property<std::optional<QUuid>> m_archiveSearchPersonID{this, &RecordingWorkspaceViewModel::archiveSearchPersonIDChanged};
    Property<ArchiveScreen> m_archiveScreen{this, &RecordingWorkspaceViewModel::archiveScreenChanged,
                                            ArchiveScreen::none};
    Property<std::optional<QString>> m_selectedSourceArtifactID{
        this, &RecordingWorkspaceViewModel::selectedSourceArtifactIDChanged};
    Property<QList<SourceArtifact>> m_existingTranscriptCandidates{
        this, &RecordingWorkspaceViewModel::existingTranscriptCandidatesChanged};
    Property<bool> m_isDiscoveringExistingTranscripts{this, &RecordingWorkspaceViewModel::isDiscoveringExistingTranscriptsChanged};
    Property<bool> m_isPromotingExistingTranscript{this, &RecordingWorkspaceViewModel::isPromotingExistingTranscriptChanged};
    Property<qsizetype> m_savedTranscriptCount{this, &RecordingWorkspaceViewModel::savedTranscriptCountChanged};
    Property<bool> m_shouldTranscribeAfterModelInstall{
        this, &RecordingWorkspaceViewModel::shouldTranscribeAfterModelInstallChanged};
    Property<bool> m_shouldTranscribeAllAfterModelInstall{
        this, &RecordingWorkspaceViewModel::shouldTranscribeAllAfterModelInstallChanged};
    Property<std::optional<QString>> m_batchProgressText{this, &RecordingWorkspaceViewModel::batchProgressTextChanged};
    Property<double> m_transcriptionElapsedSeconds{this, &RecordingWorkspaceViewModel::transcriptionElapsedSecondsChanged};
    Property<WhisperModel> m_selectedWhisperModel{this, &RecordingWorkspaceViewModel::selectedWhisperModelChanged};
    Property<TranscriptionLanguage> m_selectedTranscriptionLanguage{
        this, &RecordingWorkspaceViewModel::selectedTranscriptionLanguageChanged, TranscriptionLanguage::english};
    Property<std::set<WhisperModel>> m_installedWhisperModels{this, &RecordingWorkspaceViewModel::installedWhisperModelsChanged};
    Property<std::optional<WhisperToolDescription>> m_whisperTool{this, &RecordingWorkspaceViewModel::whisperToolChanged};
    Property<QSet<int>> m_selectedTranscriptBlockIDs{this, &RecordingWorkspaceViewModel::selectedTranscriptBlockIDsChanged};
    Property<QList<Person>> m_people{this, &RecordingWorkspaceViewModel::peopleChanged};
    Property<bool> m_hasSampleArchive{this, &RecordingWorkspaceViewModel::hasSampleArchiveChanged};
    Property<QSet<QString>> m_unreadableTranscriptFiles{this, &RecordingWorkspaceViewModel::unreadableTranscriptFilesChanged};
    Property<std::optional<QString>> m_selectedReviewSourceID{this, &RecordingWorkspaceViewModel::selectedReviewSourceIDChanged};
    Property<std::optional<ReviewBookmarkNavigationRequest>> m_reviewBookmarkNavigationRequest{
        this, &RecordingWorkspaceViewModel::reviewBookmarkNavigationRequestChanged};
    Property<AutoTranscriptionQueueSnapshot> m_autoTranscriptionQueue{
        this, &RecordingWorkspaceViewModel::autoTranscriptionQueueChanged};

    // ---- Bookkeeping of the running jobs (unobserved) ----
    //
    // A job holds a copy of its task's stop source: cancelling the task asks the job, and any worker it
    // waits for, to stop, and the job drops its result when it resumes. A generation is a counter that a
    // finishing job compares with the value it started under.

    std::optional<std::stop_source> m_importTask;
    std::optional<QString> m_pendingNotificationRecordingID;

    std::optional<std::stop_source> m_transcriptionTask;
    // The elapsed-time ticker of the running manual or batch transcription, and when that run started.
    QTimer m_transcriptionTimer;
    QDateTime m_transcriptionStartedAt;

    std::optional<std::stop_source> m_modelInstallTask;
    quint64 m_modelInstallGeneration = 0;

    std::optional<std::stop_source> m_existingTranscriptDiscoveryTask;
    std::optional<std::stop_source> m_existingTranscriptPromotionTask;
    quint64 m_existingTranscriptDiscoveryGeneration = 0;

    std::optional<std::stop_source> m_autoTranscriptionQueueTask;
    std::optional<QUuid> m_cancelingAutoTranscriptionItemID;

    // ---- Transcript editing (unobserved) ----

    // The body the last block edit left, read into blocks: the next keystroke rewrites only its own block.
    ParsedTranscriptBody m_parsedBody;
    // The set of stored transcript files when the saved transcripts were last counted.
    std::optional<quint64> m_countedTranscriptFiles;
    // The catalog's answers for linked people, until the catalog changes.
    mutable QHash<QUuid, PersonReferenceResolution> m_personResolutions;

    // ---- Collaborators ----

    RecordingFolderParser m_parser;
    TranscriptStore m_store;
    std::shared_ptr<WhisperProvisioner> m_whisperProvisioner;
    RecordingSourceStore m_recordingSourceStore;
    SampleArchiveProvider m_sampleArchiveProvider;
    SourceArtifactParser m_sourceArtifactParser;
    std::shared_ptr<const ExistingTranscriptImporting> m_existingTranscriptImporter;
    ReviewMediaResolver m_reviewMediaResolver;
    ReviewPlaybackController *m_playbackController;
    AutoTranscriptionQueueStore m_autoTranscriptionQueueStore;
    TranscriptionServiceFactory m_transcriptionServiceFactory;
    std::shared_ptr<WorkspacePlatformPort> m_platformPort;
    std::function<QDateTime()> m_now;

    // Declared last, so that at quit it finishes the last typed text's write first.
    SerialFileWriter m_typedTextWriter{std::chrono::milliseconds(300)};
};
