#pragma once

#include "models/AutoTranscriptionQueue.h"
#include "models/MeetingRecording.h"
#include "models/RecordingSource.h"
#include "models/TranscriptDocument.h"
#include "models/WhisperModel.h"
#include "services/AutoTranscriptionQueueStore.h"
#include "workspace/Observed.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class RecordingSourceStore;
class RecordingWatchController;
class RecordingsController;
class SerialBackgroundWork;
class SourceArtifactParser;
class StatusReporting;
class TranscriptFileStore;
class TranscriptionController;
class UnsavedWrites;

// The automatic transcription queue: the recordings a watched folder set to transcribe took in, each run in turn
// with its own model and language, one at a time and never beside a manual or batch run. The queue is stored
// after every change, so that it survives a restart; an item that was running then waits to be resumed.
class AutoTranscriptionQueueController : public QObject {
    Q_OBJECT

public:
    struct Collaborators {
        AutoTranscriptionQueueStore queueStore;
        std::shared_ptr<const TranscriptFileStore> transcriptStore;
        // The assembly owns the store and outlives the controller.
        RecordingSourceStore *sourceStore;
        std::shared_ptr<const SourceArtifactParser> sourceArtifactParser;
        std::function<QDateTime()> now;
    };

    // Takes in every recording the watch discovers, and looks for work whenever a manual or batch run ends.
    AutoTranscriptionQueueController(Collaborators collaborators, TranscriptionController &transcription,
                                     RecordingsController &recordings, RecordingWatchController &watching,
                                     StatusReporting &statusAlerts, UnsavedWrites &unsavedWrites,
                                     QObject *parent = nullptr);
    // Stops the runner; the running item's transcription, ending later, finds no controller and is dropped.
    ~AutoTranscriptionQueueController() override;

    // Reads the stored queue off the window's thread, in order with its saves; `loaded` follows. One that cannot
    // be read starts paused and empty, so nothing runs on its own until the user resumes it, and its file is left
    // as it is; the error alert says why, above any other failure it shows. Until it is read nothing is saved over
    // it, recordings handed to `enqueue` wait, and a start asked for runs once it is read.
    void load();
    bool isLoaded() const { return m_isLoaded; }

    const AutoTranscriptionQueueSnapshot &snapshot() const { return m_snapshot.get(); }
    // The items the settings list: all but the completed ones, oldest first.
    QList<AutoTranscriptionQueueItem> visibleAutoTranscriptionQueueItems() const;
    bool isAutoTranscribing() const;

    // Adds the recording once a worker has looked for its saved transcript, in the order recordings came.
    void enqueue(const MeetingRecording &recording, const RecordingSource &source);
    // Whether recordings handed to `enqueue` still wait for that lookup.
    bool isAddingRecordings() const { return m_isLookingUpAwaiting || !m_awaitingRecordings.isEmpty(); }
    void cancel(const QUuid &itemID);
    void retry(const QUuid &itemID);
    void setPaused(bool paused);
    void startAutoTranscriptionQueueIfNeeded();
    // Whether saves of the queue asked for are still under way on their worker.
    bool isSavingQueue() const { return m_queueSavesRunning > 0; }

    // Whether the folder's new recordings are queued, and with which model and language.
    void setWatchedRootImportMode(WatchedRootImportMode mode, WhisperModel model, TranscriptionLanguage language,
                                  const QString &sourceID);
    QString configurationStatus(const RecordingSource &source) const;

signals:
    void snapshotChanged();
    // The stored queue was read (or found unreadable): `snapshot()` is what it holds.
    void loaded();
    // An item's transcript was saved as its recording's transcript.
    void transcriptSaved(const TranscriptDocument &transcript, const MeetingRecording &recording);

private:
    // Saves the queue as it is now on the queue's own writer, after the saves asked for before: a later state
    // never lands before an earlier one, and the last one asked for lands even when the window closes first.
    void persist();
    // The same save, ending once its outcome is taken in: one that fails is kept with the unsaved writes, which
    // save the queue again until it lands or the user lets it go.
    QCoro::Task<> saveQueue();

    struct AwaitingRecording {
        MeetingRecording recording;
        RecordingSource source;
    };
    QList<AwaitingRecording> m_awaitingRecordings;
    bool m_isLookingUpAwaiting = false;
    // The first item in queue order with this id.
    std::optional<qsizetype> itemIndex(const QUuid &itemID) const;
    // Looks up on a worker whether the recordings waiting to join have saved transcripts, all of them at once,
    // and adds those without one, in the order they came; those that come meanwhile wait for the next look.
    void addAwaitingRecordings();
    // Adds a queued item, or one failed with its reason, unless the queue holds one for the recording already;
    // whether it did.
    bool addItem(const MeetingRecording &recording, const RecordingSource &source);

    // ---- The runner ----

    // The runner's loop; stopping the task ends the running item's transcription.
    QCoro::Task<> run(std::stop_source task);
    // The index of the item the runner takes next; none while it may take none.
    std::optional<qsizetype> nextItemIndex() const;
    // True to go on with the next item.
    QCoro::Task<bool> processItem(qsizetype index, std::stop_token task);
    std::optional<QString> preflightFailure(const AutoTranscriptionQueueItem &item) const;
    void beginItem(qsizetype index, const MeetingRecording &recording);
    QCoro::Task<Result<TranscriptDocument>> transcribeItem(AutoTranscriptionQueueItem item, std::stop_token task);
    void showProgress(const QUuid &itemID, const QString &message);
    QCoro::Task<> finishSuccessfulItem(TranscriptDocument transcript, AutoTranscriptionQueueItem item);
    void finishItem(qsizetype index, AutoTranscriptionQueueState state, const QString &detail);
    void restoreCanceledItem(const AutoTranscriptionQueueItem &item);
    // The recording's run is over without a transcript of its own: its status is the one it would have
    // without the run, not the "in progress" of a run that no longer exists.
    void settleRecording(const MeetingRecording &recording);

    Collaborators m_collaborators;
    TranscriptionController &m_transcription;
    RecordingsController &m_recordings;
    RecordingWatchController &m_watching;
    StatusReporting &m_statusAlerts;
    UnsavedWrites &m_unsavedWrites;

    Observed<AutoTranscriptionQueueController, AutoTranscriptionQueueSnapshot> m_snapshot{
        this, &AutoTranscriptionQueueController::snapshotChanged};
    std::optional<std::stop_source> m_autoTranscriptionQueueTask;
    std::optional<QUuid> m_cancelingAutoTranscriptionItemID;
    // Behind a pointer: only this controller's source runs the saves, and the many includers of this header need
    // not include the serial worker.
    std::unique_ptr<SerialBackgroundWork> m_queueSaves;
    int m_queueSavesRunning = 0;
    bool m_isLoaded = false;
    bool m_startAskedBeforeLoading = false;
};
