#include "workspace/RecordingWorkspaceViewModel.h"

#include "models/ExistingTranscriptImportError.h"
#include "workspace/BackgroundWork.h"
#include "workspace/RecordingsController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

void RecordingWorkspaceViewModel::discoverExistingTranscriptCandidates(const MeetingRecording &recording)
{
    const quint64 generation = ++m_existingTranscriptDiscoveryGeneration;
    if (m_existingTranscriptDiscoveryTask)
        m_existingTranscriptDiscoveryTask->request_stop();
    m_existingTranscriptCandidates.set({});
    m_isDiscoveringExistingTranscripts.set(true);
    const std::stop_source task;
    m_existingTranscriptDiscoveryTask = task;
    runExistingTranscriptDiscovery(recording, generation, task.get_token());
}

QCoro::Task<> RecordingWorkspaceViewModel::runExistingTranscriptDiscovery(MeetingRecording recording,
                                                                         quint64 generation, std::stop_token task)
{
    const QPointer self(this);
    const std::shared_ptr<const ExistingTranscriptImporting> importer = m_existingTranscriptImporter;
    // Awaited from a local: g++ 12 destroys temporaries inside a co_await expression twice.
    QFuture<QList<SourceArtifact>> discovery = runInBackground(
        BackgroundPriority::userInitiated, [importer, recording] { return importer->discoverCandidates(recording); });
    QList<SourceArtifact> candidates = co_await discovery;
    if (!self || task.stop_requested() || generation != m_existingTranscriptDiscoveryGeneration)
        co_return;
    m_isDiscoveringExistingTranscripts.set(false);
    m_existingTranscriptDiscoveryTask.reset();
    // The files belong to the recording they were found for, and are offered only while it has no transcript.
    const std::optional<MeetingRecording> &open = m_recordings->recording();
    if (!open || open->recordingID() != recording.recordingID() || m_transcriptSession->transcript())
        co_return;
    m_existingTranscriptCandidates.set(std::move(candidates));
}

void RecordingWorkspaceViewModel::promoteExistingTranscript(const SourceArtifact &candidate)
{
    // One promotion at a time: a second request while one runs is ignored.
    if (m_existingTranscriptPromotionTask)
        return;
    const std::stop_source task;
    m_existingTranscriptPromotionTask = task;
    runExistingTranscriptPromotion(candidate, task);
}

QCoro::Task<> RecordingWorkspaceViewModel::runExistingTranscriptPromotion(SourceArtifact candidate,
                                                                         std::stop_source task)
{
    const QPointer self(this);
    QCoro::Task<> promotion = promoteExistingTranscriptAndWait(std::move(candidate));
    co_await promotion;
    // A cancelled promotion's handle was dropped already, and may since belong to a newer promotion.
    if (self && m_existingTranscriptPromotionTask == task)
        m_existingTranscriptPromotionTask.reset();
}

QCoro::Task<> RecordingWorkspaceViewModel::promoteExistingTranscriptAndWait(SourceArtifact candidate)
{
    if (!m_recordings->recording() || m_recordings->isIncludedSample(*m_recordings->recording()))
        co_return;
    const MeetingRecording recording = *m_recordings->recording();
    if (m_transcriptSession->transcript()) {
        m_statusAlerts->reportFailure(describe(ExistingTranscriptImportError::authoritativeTranscriptExists),
                                      QStringLiteral("Existing transcript was not replaced"));
        co_return;
    }
    if (std::ranges::none_of(m_existingTranscriptCandidates.get(),
                             [&](const SourceArtifact &offered) { return offered.id == candidate.id; })) {
        m_statusAlerts->reportFailure(describe(ExistingTranscriptImportError::sourceMissing),
                                      QStringLiteral("Transcript import failed"));
        co_return;
    }

    m_isPromotingExistingTranscript.set(true);
    // The flag is this promotion's while no other began: opening another recording drops this one's handle,
    // and a promotion started there owns the flag from then on.
    const std::optional<std::stop_source> promotion = m_existingTranscriptPromotionTask;
    m_statusAlerts->setErrorMessage(std::nullopt);
    m_statusAlerts->setStatusText(QStringLiteral("Importing existing transcript"));

    // Reading the file and writing the transcript are two steps, so that a view model destroyed while the file
    // is read writes nothing. Cancelling the promotion stops neither: its transcript is still saved, and shown
    // if its recording is open when it is done.
    const QPointer self(this);
    const std::shared_ptr<const ExistingTranscriptImporting> importer = m_existingTranscriptImporter;
    const QDateTime now = m_now();
    QFuture<Result<TranscriptDocument>> making = runInBackground(
        BackgroundPriority::userInitiated,
        [importer, candidate, recording, now] { return importer->makeTranscript(candidate, recording, now); });
    Result<TranscriptDocument> promoted = co_await making;
    if (!self)
        co_return;
    if (promoted) {
        const TranscriptStore store = m_store;
        const TranscriptDocument document = *promoted;
        QFuture<VoidResult> saving = runInBackground(
            BackgroundPriority::userInitiated, [store, document, recording]() -> VoidResult {
                if (Result<QString> file = store.saveIfAbsent(document, recording); !file)
                    return std::unexpected(file.error());
                return {};
            });
        const VoidResult saved = co_await saving;
        if (!self)
            co_return;
        if (!saved)
            promoted = std::unexpected(saved.error());
    }
    finishExistingTranscriptPromotion(promoted, recording);
    if (m_existingTranscriptPromotionTask == promotion)
        m_isPromotingExistingTranscript.set(false);
}

void RecordingWorkspaceViewModel::finishExistingTranscriptPromotion(const Result<TranscriptDocument> &promoted,
                                                                    const MeetingRecording &recording)
{
    const bool isStillOpen =
        m_recordings->recording() && m_recordings->recording()->recordingID() == recording.recordingID();
    if (!promoted) {
        if (promoted.error().isCancellation()) {
            m_statusAlerts->setStatusText(QStringLiteral("Transcript import cancelled"));
            return;
        }
        m_statusAlerts->reportFailure(promoted.error().message, QStringLiteral("Transcript import failed"));
        // Looked for again only for the recording it was about: a search started for it while another
        // recording is open would take that recording's offers away.
        if (isStillOpen && !m_transcriptSession->transcript())
            discoverExistingTranscriptCandidates(recording);
        return;
    }
    // Saved in the archive either way, and its status says so as a transcription's would; shown only while its
    // recording is open.
    m_recordings->saveStatus(RecordingStatus::transcriptSaved, isStillOpen ? *m_recordings->recording() : recording,
                             std::nullopt);
    refreshSavedTranscriptCount();
    if (!isStillOpen)
        return;
    const std::optional<TranscriptImportProvenance> &provenance = promoted->importProvenance;
    m_transcriptSession->setTranscript(*promoted);
    m_existingTranscriptCandidates.set({});
    m_selectedSourceArtifactID.set(provenance ? std::optional(provenance->sourceArtifactID) : std::nullopt);
    prepareReviewPlayback();
    m_statusAlerts->setStatusText(provenance && provenance->hasMediaTimestamps
                                      ? QStringLiteral("Existing transcript imported with timestamps")
                                      : QStringLiteral("Existing transcript imported without media timestamps"));
}

void RecordingWorkspaceViewModel::cancelExistingTranscriptIntake()
{
    ++m_existingTranscriptDiscoveryGeneration;
    for (std::optional<std::stop_source> *task :
         {&m_existingTranscriptDiscoveryTask, &m_existingTranscriptPromotionTask}) {
        if (*task)
            (*task)->request_stop();
        task->reset();
    }
    m_existingTranscriptCandidates.set({});
    m_isDiscoveringExistingTranscripts.set(false);
    m_isPromotingExistingTranscript.set(false);
}
