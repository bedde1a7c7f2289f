#pragma once

#include "models/LocalModelInstallState.h"
#include "models/MeetingRecording.h"
#include "models/TranscriptDocument.h"
#include "models/WhisperCommandConfiguration.h"
#include "models/WhisperModel.h"
#include "services/WhisperToolDescription.h"
#include "workspace/Observed.h"
#include "workspace/TranscriptionBatchCounts.h"
#include "workspace/TranscriptionServiceFactory.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>

struct InboxRecording;
class RecordingsController;
class ShownTranscriptController;
class SourceArtifactParser;
class StatusAlertsController;
class TranscriptFileStore;
class TranscriptSessionController;
class TranscriptionService;
class UnsavedWrites;
class WhisperProvisioner;
class WhisperResourceResolver;

// Transcription the user starts: one recording, or every listed recording without a transcript in a batch; its
// progress line and elapsed time; the language and model it runs with, the installed models, the model download
// and the whisper tool found. One run at a time, manual or batch; the automatic queue waits for it and it for
// the queue.
class TranscriptionController : public QObject {
    Q_OBJECT

public:
    struct Collaborators {
        std::shared_ptr<WhisperProvisioner> provisioner;
        TranscriptionServiceFactory serviceFactory;
        std::shared_ptr<const TranscriptFileStore> store;
        std::shared_ptr<const SourceArtifactParser> sourceArtifactParser;
        std::function<QDateTime()> now;
        // The elapsed-time ticker's step.
        std::chrono::milliseconds tickInterval;
    };

    // A run carries over what the user built on the shown transcript, and shows its result there while its
    // recording is open.
    TranscriptionController(Collaborators collaborators, ShownTranscriptController &shown,
                            TranscriptSessionController &session, RecordingsController &recordings,
                            StatusAlertsController &statusAlerts, UnsavedWrites &unsavedWrites,
                            QObject *parent = nullptr);
    // Tells whether the automatic queue runs an item, which holds every run here back. The queue is built on
    // this controller, so the workspace wires it afterwards; until then no queue runs.
    void setIsAutoTranscribing(std::function<bool()> isAutoTranscribing)
    {
        m_isAutoTranscribing = std::move(isAutoTranscribing);
    }
    // Cancels the run and the download; their results, arriving later, find no controller and are dropped.
    ~TranscriptionController() override;

    // ---- Manual and batch transcription ----

    bool isTranscribing() const { return m_isTranscribing.get(); }
    bool isBatchTranscribing() const { return m_isBatchTranscribing.get(); }
    // A manual or a batch run.
    bool isRunning() const { return isTranscribing() || isBatchTranscribing(); }
    const std::optional<QString> &batchProgressText() const { return m_batchProgressText.get(); }
    double transcriptionElapsedSeconds() const { return m_transcriptionElapsedSeconds.get(); }
    // While a run goes on, the step it is at with the elapsed time; otherwise the status line.
    QString transcriptionProgressText() const;
    // The end of that text that tells the elapsed time (" · 4s elapsed"); empty while nothing runs. It matters
    // less than the step before it, so a short line leaves it out first.
    QString transcriptionElapsedText() const;

    bool canTranscribe() const;
    void transcribe();
    void cancelTranscription();
    std::optional<QString> detectedTranscriptionLanguageText() const;
    // Both answer at once from the saved transcript files the recordings controller last looked up on a worker,
    // which follow every change of the list and of the archive's transcript files.
    bool canTranscribeAll() const;
    // The same for a caller that has just looked up the saved transcript file of each listed recording, in their
    // order.
    bool canTranscribeAll(const QList<InboxRecording> &listed,
                          const QList<std::optional<QString>> &savedTranscriptFiles) const;
    bool hasSavedTranscriptsInInbox() const;
    // Looks up on a worker which listed recordings have a saved transcript, then starts the batch of the rest.
    void transcribeAllRecordings();
    // Whether a batch asked for still waits for that lookup; asking again meanwhile does nothing.
    bool isPreparingBatch() const { return m_isPreparingBatch; }

    // ---- Language and model selection, model installation ----

    WhisperModel selectedWhisperModel() const { return m_selectedWhisperModel.get(); }
    TranscriptionLanguage selectedTranscriptionLanguage() const { return m_selectedTranscriptionLanguage.get(); }
    const std::set<WhisperModel> &installedWhisperModels() const { return m_installedWhisperModels.get(); }
    const LocalModelInstallState &modelInstallState() const { return m_modelInstallState.get(); }
    bool shouldTranscribeAfterModelInstall() const { return m_shouldTranscribeAfterModelInstall.get(); }
    bool shouldTranscribeAllAfterModelInstall() const { return m_shouldTranscribeAllAfterModelInstall.get(); }
    // The whisper tool transcription would run, as last looked at; none before the first look.
    const std::optional<WhisperToolDescription> &whisperTool() const { return m_whisperTool.get(); }

    void selectTranscriptionLanguage(TranscriptionLanguage language, bool installIfNeeded);
    void selectWhisperModel(WhisperModel model, bool installIfNeeded);
    void installLocalModel(bool thenTranscribe, bool thenTranscribeAll);
    void cancelModelInstall();
    // Looks for the whisper tool again and asks it its version, on a worker thread; `whisperTool` follows.
    void refreshWhisperTool();

    // Where the installed models and the tool are, for a run that resolves its own model.
    const WhisperResourceResolver &resolver() const;
    std::shared_ptr<const TranscriptionService> serviceFor(const WhisperCommandConfiguration &configuration,
                                                           TranscriptionLanguage language, WhisperModel model) const
    {
        return m_collaborators.serviceFactory(configuration, language, model);
    }

signals:
    void isTranscribingChanged();
    void isBatchTranscribingChanged();
    void batchProgressTextChanged();
    void transcriptionElapsedSecondsChanged();
    // Any of what the progress line shows: whether a run goes on, alone or in a batch, its elapsed time, and
    // the step it is at.
    void transcriptionProgressChanged();
    void selectedWhisperModelChanged();
    void selectedTranscriptionLanguageChanged();
    void installedWhisperModelsChanged();
    void modelInstallStateChanged();
    void shouldTranscribeAfterModelInstallChanged();
    void shouldTranscribeAllAfterModelInstallChanged();
    void whisperToolChanged();
    // A run saved transcripts into the archive.
    void transcriptsSaved();
    // A manual or batch run is over, whatever its outcome.
    void runFinished();

private:
    template <typename T>
    using Property = Observed<TranscriptionController, T>;

    // ---- Manual and batch transcription, progress ----

    void startTimer();
    void showElapsedTime();
    // Says in the status line what the run is doing, and keeps it as the run's step for its progress line.
    void showRunStep(const QString &step);
    // A run is tied to the recording it started for, whichever recording is open when it ends. Once it ends the
    // recording's supporting files are snapshotted into its transcript on a worker.
    QCoro::Task<> runTranscription(MeetingRecording recording, std::stop_token task);
    // Carries over what the user built on the recording's own transcript, shows the result while the recording is
    // open and saves it as the recording's transcript off the window's thread; the run finishes once it is saved.
    void publishTranscription(TranscriptDocument transcript, const MeetingRecording &recording);
    // Once the place of the recording's transcript is clear (`keptAside` names where one that could not be opened
    // went), shows the result while the recording is open and saves it.
    void showAndSaveTranscription(TranscriptDocument transcript, const MeetingRecording &recording,
                                  const std::optional<QString> &keptAside);
    // Records and announces the saved transcript, then finishes the run.
    // `keptAside` names where the transcript the new one replaced went, when it could not be opened.
    void finishPublishing(const MeetingRecording &recording, const Result<QString> &saved, bool isEmpty,
                          const std::optional<QString> &keptAside);
    void finishTranscription(const MeetingRecording &recording, const VoidResult &outcome);
    bool isOpen(const MeetingRecording &recording) const;
    // The service for a ready configuration, with the language and model selected now.
    std::shared_ptr<const TranscriptionService> transcriberFor(const WhisperCommandConfiguration &configuration) const;
    // A run or a model download holds the batch back, whatever the recordings.
    bool isBatchHeldBack() const;
    // Starts the batch of the listed recordings, given whether each has a saved transcript, in their order.
    void startBatch(const QList<MeetingRecording> &choices, const QList<bool> &hasSavedTranscript);
    QCoro::Task<> runBatchTranscription(QList<MeetingRecording> recordings, int alreadySavedCount,
                                        int missingMediaCount, std::stop_token task);
    QCoro::Task<Result<TranscriptionBatchCounts>> processBatch(QList<MeetingRecording> recordings,
                                                  std::shared_ptr<const TranscriptionService> transcriber,
                                                  std::stop_token task);
    void showBatchProgress(qsizetype index, const QList<MeetingRecording> &recordings,
                           const MeetingRecording &recording);
    QCoro::Task<Result<TranscriptDocument>> transcribeBatchRecording(
        MeetingRecording recording, qsizetype index, qsizetype totalCount,
        std::shared_ptr<const TranscriptionService> transcriber, std::stop_token task);
    // Snapshots the supporting files and saves, on a worker, only where the recording has no transcript; one
    // that appeared during the run is kept, and the save fails with authoritativeTranscriptExists. Once saved,
    // the transcript is shown while its recording is open.
    QCoro::Task<VoidResult> saveBatchTranscript(TranscriptDocument transcript, MeetingRecording recording);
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

    Collaborators m_collaborators;
    ShownTranscriptController &m_shown;
    TranscriptSessionController &m_session;
    RecordingsController &m_recordings;
    StatusAlertsController &m_statusAlerts;
    UnsavedWrites &m_unsavedWrites;
    std::function<bool()> m_isAutoTranscribing = [] { return false; };

    Property<bool> m_isTranscribing{this, &TranscriptionController::isTranscribingChanged};
    Property<bool> m_isBatchTranscribing{this, &TranscriptionController::isBatchTranscribingChanged};
    Property<std::optional<QString>> m_batchProgressText{this, &TranscriptionController::batchProgressTextChanged};
    Property<double> m_transcriptionElapsedSeconds{this, &TranscriptionController::transcriptionElapsedSecondsChanged};
    Property<WhisperModel> m_selectedWhisperModel{this, &TranscriptionController::selectedWhisperModelChanged};
    Property<TranscriptionLanguage> m_selectedTranscriptionLanguage{
        this, &TranscriptionController::selectedTranscriptionLanguageChanged, TranscriptionLanguage::english};
    Property<std::set<WhisperModel>> m_installedWhisperModels{this,
                                                              &TranscriptionController::installedWhisperModelsChanged};
    Property<LocalModelInstallState> m_modelInstallState{this, &TranscriptionController::modelInstallStateChanged};
    Property<bool> m_shouldTranscribeAfterModelInstall{
        this, &TranscriptionController::shouldTranscribeAfterModelInstallChanged};
    Property<bool> m_shouldTranscribeAllAfterModelInstall{
        this, &TranscriptionController::shouldTranscribeAllAfterModelInstallChanged};
    Property<std::optional<WhisperToolDescription>> m_whisperTool{this, &TranscriptionController::whisperToolChanged};

    // The manual or batch run: a job holds a copy of its task's stop source, and drops its result when it resumes
    // to find the task stopped.
    std::optional<std::stop_source> m_transcriptionTask;
    bool m_isPreparingBatch = false;
    // The elapsed-time ticker of the running manual or batch transcription, and when that run started.
    QTimer m_timer;
    QDateTime m_startedAt;
    // What the running manual or batch transcription last said it was doing.
    QString m_runStep;

    // A finishing install compares its generation with this one: a newer install or a cancel owns the state.
    std::optional<std::stop_source> m_modelInstallTask;
    quint64 m_modelInstallGeneration = 0;
};
