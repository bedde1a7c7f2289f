#include "workspace/ExistingTranscriptIntakeController.h"

#include "models/ExistingTranscriptImportError.h"
#include "services/ExistingTranscriptImporter.h"
#include "services/TranscriptFileStore.h"
#include "workspace/BackgroundWork.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusReporting.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

ExistingTranscriptIntakeController::ExistingTranscriptIntakeController(Collaborators collaborators,
                                                                       RecordingsController &recordings,
                                                                       StatusReporting &statusAlerts,
                                                                       ShownTranscriptController &shown,
                                                                       QObject *parent)
    : QObject(parent)
    , m_importer(std::move(collaborators.importer))
    , m_store(std::move(collaborators.store))
    , m_now(std::move(collaborators.now))
    , m_recordings(recordings)
    , m_statusAlerts(statusAlerts)
    , m_shown(shown)
{
    if (!m_importer)
        m_importer = std::make_shared<ExistingTranscriptImporter>();
}

ExistingTranscriptIntakeController::~ExistingTranscriptIntakeController()
{
    for (std::optional<std::stop_source> *task : {&m_discoveryTask, &m_promotionTask}) {
        if (*task)
            (*task)->request_stop();
    }
}

void ExistingTranscriptIntakeController::discoverCandidates(const MeetingRecording &recording)
{
    const quint64 generation = ++m_discoveryGeneration;
    if (m_discoveryTask)
        m_discoveryTask->request_stop();
    m_candidates.set({});
    m_isDiscovering.set(true);
    const std::stop_source task;
    m_discoveryTask = task;
    runDiscovery(recording, generation, task.get_token());
}

QCoro::Task<> ExistingTranscriptIntakeController::runDiscovery(MeetingRecording recording, quint64 generation,
                                                               std::stop_token task)
{
    const QPointer self(this);
    const std::shared_ptr<const ExistingTranscriptImporting> importer = m_importer;
    // Awaited from a local: g++ 12 destroys temporaries inside a co_await expression twice.
    QFuture<Result<QList<SourceArtifact>>> discovery = runInBackground(
        BackgroundPriority::userInitiated, [importer, recording] { return importer->discoverCandidates(recording); });
    Result<QList<SourceArtifact>> candidates = co_await discovery;
    if (!self || task.stop_requested() || generation != m_discoveryGeneration)
        co_return;
    m_isDiscovering.set(false);
    m_discoveryTask.reset();
    if (!candidates) {
        m_statusAlerts.addErrorMessage(candidates.error().message);
        co_return;
    }
    // The files belong to the recording they were found for, and are offered only while it has no transcript.
    const std::optional<MeetingRecording> &open = m_recordings.recording();
    if (!open || open->recordingID() != recording.recordingID() || m_shown.transcript())
        co_return;
    m_candidates.set(std::move(*candidates));
}

void ExistingTranscriptIntakeController::promote(const SourceArtifact &candidate)
{
    // One promotion at a time: a second request while one runs is ignored.
    if (m_promotionTask)
        return;
    const std::stop_source task;
    m_promotionTask = task;
    runPromotion(candidate, task);
}

QCoro::Task<> ExistingTranscriptIntakeController::runPromotion(SourceArtifact candidate, std::stop_source task)
{
    const QPointer self(this);
    QCoro::Task<> promotion = promoteAndWait(std::move(candidate));
    co_await promotion;
    // A cancelled promotion's handle was dropped already, and may since belong to a newer promotion.
    if (self && m_promotionTask == task)
        m_promotionTask.reset();
}

QCoro::Task<> ExistingTranscriptIntakeController::promoteAndWait(SourceArtifact candidate)
{
    if (!m_recordings.recording() || m_recordings.isIncludedSample(*m_recordings.recording()))
        co_return;
    const MeetingRecording recording = *m_recordings.recording();
    if (m_shown.transcript()) {
        m_statusAlerts.reportFailure(describe(ExistingTranscriptImportError::authoritativeTranscriptExists),
                                     QStringLiteral("Existing transcript was not replaced"));
        co_return;
    }
    if (std::ranges::none_of(m_candidates.get(),
                             [&](const SourceArtifact &offered) { return offered.id == candidate.id; })) {
        m_statusAlerts.reportFailure(describe(ExistingTranscriptImportError::sourceMissing),
                                     QStringLiteral("Transcript import failed"));
        co_return;
    }

    m_isPromoting.set(true);
    // The flag is this promotion's while no other began: opening another recording drops this one's handle,
    // and a promotion started there owns the flag from then on.
    const std::optional<std::stop_source> promotion = m_promotionTask;
    m_statusAlerts.setErrorMessage(std::nullopt);
    m_statusAlerts.setStatusText(QStringLiteral("Importing existing transcript"));

    // Reading the file and writing the transcript are two steps, so that an intake destroyed while the file
    // is read writes nothing. Cancelling the promotion stops neither: its transcript is still saved, and shown
    // if its recording is open when it is done.
    const QPointer self(this);
    const std::shared_ptr<const ExistingTranscriptImporting> importer = m_importer;
    const QDateTime now = m_now();
    QFuture<Result<TranscriptDocument>> making = runInBackground(
        BackgroundPriority::userInitiated,
        [importer, candidate, recording, now] { return importer->makeTranscript(candidate, recording, now); });
    Result<TranscriptDocument> promoted = co_await making;
    if (!self)
        co_return;
    if (promoted) {
        const TranscriptFileStore store = *m_store;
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
    finishPromotion(promoted, recording);
    if (m_promotionTask == promotion)
        m_isPromoting.set(false);
}

void ExistingTranscriptIntakeController::finishPromotion(const Result<TranscriptDocument> &promoted,
                                                         const MeetingRecording &recording)
{
    const bool isStillOpen
        = m_recordings.recording() && m_recordings.recording()->recordingID() == recording.recordingID();
    if (!promoted) {
        if (promoted.error().isCancellation()) {
            m_statusAlerts.setStatusText(QStringLiteral("Transcript import cancelled"));
            return;
        }
        m_statusAlerts.reportFailure(promoted.error().message, QStringLiteral("Transcript import failed"));
        // Looked for again only for the recording it was about: a search started for it while another
        // recording is open would take that recording's offers away.
        if (isStillOpen && !m_shown.transcript())
            discoverCandidates(recording);
        return;
    }
    // Saved in the archive either way, and its status says so as a transcription's would; shown only while its
    // recording is open.
    m_recordings.saveStatus(RecordingStatus::transcriptSaved, isStillOpen ? *m_recordings.recording() : recording,
                            std::nullopt);
    emit promotionSaved();
    if (!isStillOpen)
        return;
    const std::optional<TranscriptImportProvenance> &provenance = promoted->importProvenance;
    m_shown.setTranscript(*promoted);
    m_candidates.set({});
    emit promotedTranscriptShown(provenance ? std::optional(provenance->sourceArtifactID) : std::nullopt);
    m_statusAlerts.setStatusText(provenance && provenance->hasMediaTimestamps
                                     ? QStringLiteral("Existing transcript imported with timestamps")
                                     : QStringLiteral("Existing transcript imported without media timestamps"));
}

void ExistingTranscriptIntakeController::cancel()
{
    ++m_discoveryGeneration;
    for (std::optional<std::stop_source> *task : {&m_discoveryTask, &m_promotionTask}) {
        if (*task)
            (*task)->request_stop();
        task->reset();
    }
    m_candidates.set({});
    m_isDiscovering.set(false);
    m_isPromoting.set(false);
}
