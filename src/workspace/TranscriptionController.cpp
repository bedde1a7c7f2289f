#include "workspace/TranscriptionController.h"

#include "models/ExistingTranscriptImportError.h"
#include "models/SpeakerPaletteAssignments.h"
#include "services/SourceArtifactParser.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptionService.h"
#include "services/WhisperProvisioner.h"
#include "workspace/BackgroundTranscription.h"
#include "workspace/BackgroundWork.h"
#include "workspace/InboxRecording.h"
#include "workspace/RecordingsController.h"
#include "workspace/SerialFileWrite.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"

#include <QFileInfo>
#include <QPointer>

#include <qcoro/qcorofuture.h>

namespace {

const QString separator = QStringLiteral(" · ");

bool hasMedia(const MeetingRecording &recording)
{
    return recording.firstTranscriptionCandidate() != nullptr;
}

// "2 of 3": the recording's place in its batch, counted from 1.
QString batchPosition(qsizetype index, qsizetype totalCount)
{
    return QString::number(index + 1) + QStringLiteral(" of ") + QString::number(totalCount);
}

// Carries over what the user built on the previous transcript: speaker colours, bookmarks, review media.
void prepareRetranscribedDocument(TranscriptDocument &transcript,
                                  const std::optional<TranscriptDocument> &previousTranscript)
{
    const QStringList identities = SpeakerPaletteAssignments::canonicalIdentities(
        transcript.body, transcript.speakerNames, SpeakerPaletteAssignments::Repeats::dropped);
    // Speakers still present keep their colours; the slots of those gone are free again.
    QMap<QString, qint64> existing;
    if (previousTranscript) {
        for (auto slot = previousTranscript->speakerPaletteSlots.cbegin();
             slot != previousTranscript->speakerPaletteSlots.cend(); ++slot) {
            if (identities.contains(slot.key()))
                existing.insert(slot.key(), slot.value());
        }
    }
    transcript.speakerPaletteSlots = SpeakerPaletteAssignments::reconciled(identities, existing);
    transcript.reviewBookmarks = previousTranscript ? previousTranscript->reviewBookmarks : QList<ReviewBookmark>();
    if (transcript.reviewMediaSources.isEmpty() && previousTranscript)
        transcript.reviewMediaSources = previousTranscript->reviewMediaSources;
}

} // namespace

TranscriptionController::TranscriptionController(Collaborators collaborators, ShownTranscriptController &shown,
                                                 TranscriptSessionController &session,
                                                 RecordingsController &recordings, StatusAlertsController &statusAlerts,
                                                 UnsavedWrites &unsavedWrites, QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
    , m_shown(shown)
    , m_session(session)
    , m_recordings(recordings)
    , m_statusAlerts(statusAlerts)
    , m_unsavedWrites(unsavedWrites)
{
    Q_ASSERT(m_collaborators.provisioner && m_collaborators.serviceFactory);
    m_timer.setInterval(m_collaborators.tickInterval);
    connect(&m_timer, &QTimer::timeout, this, &TranscriptionController::showElapsedTime);
    for (auto changed :
         {&TranscriptionController::isTranscribingChanged, &TranscriptionController::isBatchTranscribingChanged,
          &TranscriptionController::transcriptionElapsedSecondsChanged})
        connect(this, changed, this, &TranscriptionController::transcriptionProgressChanged);
    connect(&m_statusAlerts, &StatusAlertsController::statusTextChanged, this,
            &TranscriptionController::transcriptionProgressChanged);

    m_selectedWhisperModel.set(m_collaborators.provisioner->selectedModel());
    m_selectedTranscriptionLanguage.set(m_collaborators.provisioner->selectedLanguage());
    refreshModelInstallState();
}

TranscriptionController::~TranscriptionController()
{
    for (std::optional<std::stop_source> *task : {&m_transcriptionTask, &m_modelInstallTask}) {
        if (*task)
            (*task)->request_stop();
    }
}

const WhisperResourceResolver &TranscriptionController::resolver() const
{
    return m_collaborators.provisioner->resolver();
}

bool TranscriptionController::isOpen(const MeetingRecording &recording) const
{
    return m_recordings.recording() && m_recordings.recording()->recordingID() == recording.recordingID();
}

// ---- Manual transcription ----

bool TranscriptionController::canTranscribe() const
{
    const std::optional<MeetingRecording> &open = m_recordings.recording();
    return open && hasMedia(*open) && !m_recordings.isIncludedSample(*open) && !isRunning() && !m_isAutoTranscribing()
        && m_modelInstallState.get() != LocalModelInstallState::installing();
}

void TranscriptionController::transcribe()
{
    if (!m_recordings.recording())
        return;
    // One run at a time: the runs share the task handle and the ticker, and a batch would lose its cancel
    // to a manual run that replaced its handle.
    if (isRunning() || m_isAutoTranscribing())
        return;
    const MeetingRecording recording = *m_recordings.recording();
    if (m_recordings.isIncludedSample(recording)) {
        m_statusAlerts.setStatusText(QStringLiteral("The included sample uses its ready-made transcript"));
        return;
    }
    if (m_modelInstallState.get() != LocalModelInstallState::installed()) {
        installLocalModel(true, false);
        return;
    }

    m_isTranscribing.set(true);
    m_recordings.saveStatus(RecordingStatus::inProgress, recording, std::nullopt);
    m_recordings.setBeingTranscribed(recording.recordingID(), true);
    // An earlier batch's last line is over: this run is not part of it.
    m_batchProgressText.set(std::nullopt);
    showRunStep(QStringLiteral("Preparing local transcription"));
    m_statusAlerts.setErrorMessage(std::nullopt);
    startTimer();
    const std::stop_source task;
    m_transcriptionTask = task;
    runTranscription(recording, task.get_token());
}

QCoro::Task<> TranscriptionController::runTranscription(MeetingRecording recording, std::stop_token task)
{
    const QPointer self(this);
    QCoro::Task<Result<WhisperCommandConfiguration>> ensuring = ensureWhisperConfiguration(task);
    const Result<WhisperCommandConfiguration> configuration = co_await ensuring;
    if (!self)
        co_return;
    if (!configuration) {
        finishTranscription(recording, std::unexpected(configuration.error()));
        co_return;
    }

    const auto show = [this](const QString &message) { showRunStep(message); };
    QCoro::Task<Result<TranscriptDocument>> running =
        transcribeInBackground(transcriberFor(*configuration), recording, this, show, task);
    Result<TranscriptDocument> transcript = co_await running;
    if (!self)
        co_return;
    if (!transcript) {
        finishTranscription(recording, std::unexpected(transcript.error()));
        co_return;
    }
    // The supporting files as they are now go with the transcript; they are read on a worker, since one may lie
    // on a slow disk.
    QFuture<Result<QList<SourceArtifact>>> snapshot =
        runInBackground(BackgroundPriority::userInitiated,
                        [parser = *m_collaborators.sourceArtifactParser, recording, now = m_collaborators.now()] {
                            return parser.snapshotArtifacts(recording, now);
                        });
    Result<QList<SourceArtifact>> artifacts = co_await snapshot;
    if (!self)
        co_return;
    // The run's transcript is kept without them: its hours of work are worth more than the list of files.
    if (artifacts)
        transcript->sourceArtifacts = std::move(*artifacts);
    else
        m_statusAlerts.addErrorMessage(artifacts.error().message);
    // A run that finished is kept even when the cancel came after its last step: its work is done.
    publishTranscription(std::move(*transcript), recording);
}

void TranscriptionController::publishTranscription(TranscriptDocument transcript, const MeetingRecording &recording)
{
    // A saved transcript that cannot be opened is kept aside first, in order with the writes of the shown
    // transcript: until it is, nothing is shown or written in its place, so a damaged transcript someone could mend
    // is never written over.
    const QPointer self(this);
    m_session.writeInOrder(SerialFileWrite(
        [store = *m_collaborators.store, recording] { return store.setAsideUnopenableTranscript(recording); },
        [self, transcript = std::move(transcript), recording](const Result<std::optional<QString>> &keptAside) {
            if (!self)
                return;
            if (!keptAside) {
                self->finishTranscription(
                    recording, std::unexpected(Error::fileSystem(
                                   QStringLiteral("The saved transcript cannot be opened and could not be kept aside, "
                                                  "so the new transcript was not saved in its place. ")
                                   + keptAside.error().message)));
                return;
            }
            self->showAndSaveTranscription(transcript, recording, *keptAside);
        }));
}

void TranscriptionController::showAndSaveTranscription(TranscriptDocument transcript, const MeetingRecording &recording,
                                                       const std::optional<QString> &keptAside)
{
    const bool isStillOpen = isOpen(recording);
    // Another recording may have been opened during the run: what carries over comes from this recording's
    // own transcript, the shown one while it is open, else its saved one.
    if (isStillOpen) {
        prepareRetranscribedDocument(transcript, m_shown.transcript());
        m_shown.setTranscript(transcript);
    }
    // Written after what was typed before, so that the typed text neither lands over the new transcript nor is
    // missing from the saved one it carries over from; the window does not wait for either.
    const QPointer self(this);
    // An empty transcript is kept as the run's result, but announced as what it is.
    const bool isEmpty = transcript.body.trimmed().isEmpty();
    m_session.writeInOrder(SerialFileWrite(
        [store = *m_collaborators.store, transcript = std::move(transcript), recording, isStillOpen]() mutable {
            if (!isStillOpen) {
                const Result<std::optional<TranscriptDocument>> saved = store.load(recording);
                prepareRetranscribedDocument(transcript, saved.value_or(std::nullopt));
            }
            return store.persistAssociatedTranscript(transcript, recording);
        },
        [self, recording, isEmpty, keptAside](const Result<QString> &saved) {
            if (self)
                self->finishPublishing(recording, saved, isEmpty, keptAside);
        }));
}

void TranscriptionController::finishPublishing(const MeetingRecording &recording, const Result<QString> &saved,
                                               bool isEmpty, const std::optional<QString> &keptAside)
{
    const QString keptAsideNotice =
        keptAside ? QStringLiteral("The saved transcript could not be opened, so it was kept as “%1” before the new "
                                   "transcript took its place.")
                        .arg(*keptAside)
                  : QString();
    if (!saved) {
        finishTranscription(recording, std::unexpected(saved.error()));
        if (keptAside)
            m_statusAlerts.addErrorMessage(keptAsideNotice);
        return;
    }
    // The replaced transcript's edits that were kept unwritten would otherwise be written over the new one.
    m_session.forgetUnsavedEdits(recording);
    if (keptAside)
        m_statusAlerts.addErrorMessage(keptAsideNotice);
    m_recordings.saveStatus(RecordingStatus::transcriptSaved, recording, std::nullopt);
    emit transcriptsSaved();
    m_statusAlerts.setStatusText(isEmpty ? QStringLiteral("No speech found; an empty transcript was saved locally")
                                         : QStringLiteral("Transcript saved locally"));
    finishTranscription(recording, {});
}

void TranscriptionController::finishTranscription(const MeetingRecording &recording, const VoidResult &outcome)
{
    if (!outcome && outcome.error().isCancellation()) {
        // Nothing was saved: the recording is as its saved transcript, not the one shown now, makes it.
        m_recordings.saveDefaultStatus(recording);
        m_statusAlerts.setStatusText(QStringLiteral("Transcription cancelled"));
    } else if (!outcome) {
        m_statusAlerts.setErrorMessage(outcome.error().message);
        m_recordings.saveStatus(RecordingStatus::needsAttention, recording, outcome.error().message);
        m_statusAlerts.setStatusText(setUpFailureStatus(outcome.error(), QStringLiteral("Transcription failed")));
    }
    m_isTranscribing.set(false);
    m_recordings.setBeingTranscribed(recording.recordingID(), false);
    m_timer.stop();
    m_transcriptionTask.reset();
    emit runFinished();
}

void TranscriptionController::cancelTranscription()
{
    if (!m_isTranscribing.get() && !m_isBatchTranscribing.get())
        return;
    showRunStep(QStringLiteral("Cancelling transcription"));
    if (m_transcriptionTask)
        m_transcriptionTask->request_stop();
}

std::optional<QString> TranscriptionController::detectedTranscriptionLanguageText() const
{
    const std::optional<TranscriptDocument> &shown = m_shown.transcript();
    if (!shown || !shown->transcriptionMetadata || !shown->transcriptionMetadata->detectedLanguage)
        return std::nullopt;
    // A language the user chose was not detected: the tool only repeats it.
    if (shown->transcriptionMetadata->requestedLanguage != TranscriptionLanguage::autoDetect)
        return std::nullopt;
    const QString &detected = *shown->transcriptionMetadata->detectedLanguage;
    const QString code = detected.toLower();
    if (code == QStringLiteral("en"))
        return QStringLiteral("Detected: English");
    if (code == QStringLiteral("zh"))
        return QStringLiteral("Detected: Chinese");
    return QStringLiteral("Detected: ") + detected;
}

std::shared_ptr<const TranscriptionService>
TranscriptionController::transcriberFor(const WhisperCommandConfiguration &configuration) const
{
    // Read now, not when the run started: the selection may have changed while the model was made ready.
    const WhisperModel model =
        configuration.model
            .or_else([&] { return identifyWhisperModel(QFileInfo(configuration.modelPath).fileName()); })
            .value_or(m_selectedWhisperModel.get());
    return m_collaborators.serviceFactory(configuration, m_selectedTranscriptionLanguage.get(), model);
}

// ---- Batch transcription ----

bool TranscriptionController::isBatchHeldBack() const
{
    return isRunning() || m_isAutoTranscribing()
        || m_modelInstallState.get() == LocalModelInstallState::installing();
}

bool TranscriptionController::canTranscribeAll() const
{
    if (isBatchHeldBack())
        return false;
    // Until the lookup that follows a change comes back, a recording may count by the archive as it just was: a
    // batch offered then looks again before it runs, and skips what has a transcript by then.
    const QHash<QString, QString> &saved = m_recordings.savedTranscriptFiles();
    return std::ranges::any_of(m_recordings.userRecordingChoices(), [&](const MeetingRecording &recording) {
        return hasMedia(recording) && !saved.contains(recording.recordingID());
    });
}

bool TranscriptionController::canTranscribeAll(const QList<InboxRecording> &listed,
                                               const QList<std::optional<QString>> &savedTranscriptFiles) const
{
    if (isBatchHeldBack())
        return false;
    for (qsizetype index = 0; index < listed.size(); ++index) {
        const InboxRecording &recording = listed.at(index);
        if (!recording.isIncludedSample && !savedTranscriptFiles.at(index) && hasMedia(recording.recording))
            return true;
    }
    return false;
}

bool TranscriptionController::hasSavedTranscriptsInInbox() const
{
    const QHash<QString, QString> &saved = m_recordings.savedTranscriptFiles();
    return std::ranges::any_of(m_recordings.userRecordingChoices(), [&](const MeetingRecording &recording) {
        return saved.contains(recording.recordingID());
    });
}

void TranscriptionController::transcribeAllRecordings()
{
    if (isRunning() || m_isAutoTranscribing() || m_isPreparingBatch)
        return;
    // The list holds no included sample: it never enters a batch and is not counted.
    QList<MeetingRecording> choices = m_recordings.userRecordingChoices();
    if (choices.isEmpty())
        return;
    m_isPreparingBatch = true;
    // The archive is asked on a worker, since it may move older-named files; the answer counts as of the request.
    QFuture<Result<QList<bool>>> lookup = m_recordings.lookUpSavedTranscriptFiles(choices);
    thenInContext(std::move(lookup), this, [this, choices = std::move(choices)](const Result<QList<bool>> &hasSaved) {
        m_isPreparingBatch = false;
        if (!hasSaved) {
            m_statusAlerts.reportFailure(hasSaved.error().message, QStringLiteral("Batch transcription failed"));
            return;
        }
        // A run that started meanwhile holds the batch back, as it would have at the request.
        if (!isRunning() && !m_isAutoTranscribing())
            startBatch(choices, *hasSaved);
    });
}

void TranscriptionController::startBatch(const QList<MeetingRecording> &choices, const QList<bool> &hasSavedTranscript)
{
    int alreadySavedCount = 0;
    QList<MeetingRecording> withoutMedia;
    QList<MeetingRecording> toTranscribe;
    for (qsizetype index = 0; index < choices.size(); ++index) {
        const MeetingRecording &recording = choices.at(index);
        if (hasSavedTranscript.at(index))
            ++alreadySavedCount;
        else if (!hasMedia(recording))
            withoutMedia.append(recording);
        else
            toTranscribe.append(recording);
    }
    for (const MeetingRecording &recording : std::as_const(withoutMedia))
        m_recordings.saveStatus(RecordingStatus::needsAttention, recording,
                                 QStringLiteral("No usable audio source found."));
    const int missingMediaCount = static_cast<int>(withoutMedia.size());

    if (toTranscribe.isEmpty()) {
        m_batchProgressText.set(std::nullopt);
        m_statusAlerts.setStatusText(missingMediaCount > 0
                                         ? QString::number(alreadySavedCount) + QStringLiteral(" skipped") + separator
                                             + QString::number(missingMediaCount) + QStringLiteral(" failed")
                                         : QStringLiteral("All recordings already transcribed"));
        return;
    }
    if (m_modelInstallState.get() != LocalModelInstallState::installed()) {
        installLocalModel(false, true);
        return;
    }

    m_isBatchTranscribing.set(true);
    m_batchProgressText.set(QStringLiteral("Preparing batch transcription"));
    showRunStep(QStringLiteral("Preparing batch transcription"));
    m_statusAlerts.setErrorMessage(std::nullopt);
    startTimer();
    const std::stop_source task;
    m_transcriptionTask = task;
    runBatchTranscription(toTranscribe, alreadySavedCount, missingMediaCount, task.get_token());
}

QCoro::Task<> TranscriptionController::runBatchTranscription(QList<MeetingRecording> recordings,
                                                             int alreadySavedCount, int missingMediaCount,
                                                             std::stop_token task)
{
    const QPointer self(this);
    QCoro::Task<Result<WhisperCommandConfiguration>> ensuring = ensureWhisperConfiguration(task);
    const Result<WhisperCommandConfiguration> configuration = co_await ensuring;
    if (!self)
        co_return;
    if (!configuration) {
        finishBatchRun(configuration.error());
        co_return;
    }

    // One service serves the whole batch.
    QCoro::Task<Result<TranscriptionBatchCounts>> processing =
        processBatch(std::move(recordings), transcriberFor(*configuration), task);
    const Result<TranscriptionBatchCounts> counts = co_await processing;
    if (!self)
        co_return;
    if (!counts) {
        finishBatchRun(counts.error());
        co_return;
    }
    emit transcriptsSaved();
    finishBatchTranscription(counts->transcribed, counts->skipped + alreadySavedCount,
                             counts->failed + missingMediaCount);
    finishBatchRun(std::nullopt);
}

QCoro::Task<Result<TranscriptionBatchCounts>>
TranscriptionController::processBatch(QList<MeetingRecording> recordings,
                                      std::shared_ptr<const TranscriptionService> transcriber, std::stop_token task)
{
    const QPointer self(this);
    TranscriptionBatchCounts counts;
    for (qsizetype index = 0; index < recordings.size(); ++index) {
        if (task.stop_requested())
            co_return std::unexpected(Error::cancelled());
        const MeetingRecording recording = recordings.at(index);
        // Transcribed or promoted since the batch started.
        QFuture<Result<bool>> lookup = m_recordings.lookUpSavedTranscriptFile(recording);
        const Result<bool> alreadySaved = co_await lookup;
        if (!self || task.stop_requested())
            co_return std::unexpected(Error::cancelled());
        // A recording that could not be looked up fails, and the batch goes on with the next.
        if (!alreadySaved) {
            m_recordings.saveStatus(RecordingStatus::needsAttention, recording, alreadySaved.error().message);
            ++counts.failed;
            continue;
        }
        if (*alreadySaved) {
            ++counts.skipped;
            continue;
        }
        showBatchProgress(index, recordings, recording);
        QCoro::Task<Result<TranscriptDocument>> running =
            transcribeBatchRecording(recording, index, recordings.size(), transcriber, task);
        Result<TranscriptDocument> transcript = co_await running;
        if (!self)
            co_return std::unexpected(Error::cancelled());

        VoidResult saved = transcript ? VoidResult{} : VoidResult(std::unexpected(transcript.error()));
        if (transcript) {
            QCoro::Task<VoidResult> saving = saveBatchTranscript(std::move(*transcript), recording);
            saved = co_await saving;
            if (!self)
                co_return std::unexpected(Error::cancelled());
        }
        m_recordings.setBeingTranscribed(recording.recordingID(), false);
        if (saved) {
            ++counts.transcribed;
        } else if (saved.error().isCancellation()) {
            m_recordings.saveStatus(RecordingStatus::notTranscribed, recording, std::nullopt);
            co_return std::unexpected(saved.error());
        } else if (saved.error().is(ExistingTranscriptImportError::authoritativeTranscriptExists)) {
            // Promoted or edited while it was transcribed: that transcript stays, and the recording is done.
            m_recordings.saveStatus(RecordingStatus::transcriptSaved, recording, std::nullopt);
            ++counts.skipped;
        } else {
            m_recordings.saveStatus(RecordingStatus::needsAttention, recording, saved.error().message);
            ++counts.failed;
        }
    }
    co_return counts;
}

void TranscriptionController::showBatchProgress(qsizetype index, const QList<MeetingRecording> &recordings,
                                                const MeetingRecording &recording)
{
    const QString position = batchPosition(index, recordings.size());
    const QString text = QStringLiteral("Transcribing ") + position + QStringLiteral(": ") + recording.folderName;
    m_batchProgressText.set(text);
    showRunStep(text);
    m_recordings.saveStatus(RecordingStatus::inProgress, recording, std::nullopt);
    m_recordings.setBeingTranscribed(recording.recordingID(), true);
}

QCoro::Task<Result<TranscriptDocument>> TranscriptionController::transcribeBatchRecording(
    MeetingRecording recording, qsizetype index, qsizetype totalCount,
    std::shared_ptr<const TranscriptionService> transcriber, std::stop_token task)
{
    const QString position = batchPosition(index, totalCount);
    const QString line = position + QStringLiteral(": ") + recording.folderName;
    return transcribeInBackground(
        std::move(transcriber), std::move(recording), this,
        [this, position, line](const QString &message) {
            showRunStep(message + separator + position);
            m_batchProgressText.set(line);
        },
        task);
}

QCoro::Task<VoidResult> TranscriptionController::saveBatchTranscript(TranscriptDocument transcript,
                                                                     MeetingRecording recording)
{
    QFuture<Result<SavedRunTranscript>> saving =
        saveNewTranscriptInBackground(*m_collaborators.store, *m_collaborators.sourceArtifactParser,
                                      m_collaborators.now(), std::move(transcript), recording);
    const QPointer self(this);
    Result<SavedRunTranscript> outcome = co_await takeResult(saving);
    if (!self)
        co_return std::unexpected(Error::cancelled());
    if (!outcome)
        co_return std::unexpected(outcome.error());
    if (!outcome->saved)
        co_return std::unexpected(outcome->saved.error());
    if (isOpen(recording))
        m_shown.setTranscript(std::move(outcome->transcript));
    m_recordings.saveStatus(RecordingStatus::transcriptSaved, recording, std::nullopt);
    co_return VoidResult{};
}

void TranscriptionController::finishBatchTranscription(int transcribedCount, int skippedCount, int failedCount)
{
    const QString summary = QString::number(transcribedCount) + QStringLiteral(" transcribed") + separator
        + QString::number(skippedCount) + QStringLiteral(" skipped") + separator + QString::number(failedCount)
        + QStringLiteral(" failed");
    m_batchProgressText.set(summary);
    m_statusAlerts.setStatusText(summary);
}

void TranscriptionController::finishBatchRun(const std::optional<Error> &failure)
{
    if (failure && failure->isCancellation()) {
        m_statusAlerts.setStatusText(QStringLiteral("Batch transcription cancelled"));
        m_batchProgressText.set(QStringLiteral("Batch transcription cancelled"));
    } else if (failure) {
        // Only the configuration can fail this way: no recording's status changes.
        m_statusAlerts.reportFailure(failure->message,
                                      setUpFailureStatus(*failure, QStringLiteral("Batch transcription failed")));
        m_batchProgressText.set(std::nullopt);
    }
    m_isBatchTranscribing.set(false);
    m_timer.stop();
    m_transcriptionTask.reset();
    emit runFinished();
}
