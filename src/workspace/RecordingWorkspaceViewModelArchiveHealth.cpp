#include "workspace/RecordingWorkspaceViewModel.h"

#include "workspace/BackgroundWork.h"
#include "workspace/CountedNoun.h"
#include "workspace/RecordingsController.h"
#include "workspace/StatusAlertsController.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

void RecordingWorkspaceViewModel::showArchiveHealth()
{
    if (m_isTranscribing.get() || m_isBatchTranscribing.get())
        return;
    closeShownTranscript();
    m_archiveScreen.set(ArchiveScreen::health);
    m_statusAlerts->setStatusText(QStringLiteral("Inspecting archive health"));
    refreshArchiveHealthInBackground();
}

void RecordingWorkspaceViewModel::showArchiveSearch()
{
    if (m_isTranscribing.get() || m_isBatchTranscribing.get())
        return;
    closeShownTranscript();
    m_archiveScreen.set(ArchiveScreen::search);
    m_statusAlerts->setStatusText(archiveSearchStatusText());
}

void RecordingWorkspaceViewModel::openArchiveHealthItem(const ArchiveHealthItem &item)
{
    if (!item.transcript) {
        m_statusAlerts->setErrorMessage(item.invalidExplanation);
        return;
    }
    const TranscriptDocument &transcript = *item.transcript;
    // The first source that needs relinking, so that relinking from the health list acts on it.
    const QList<ArchiveHealthMediaReference> missing = item.missingMediaReferences();
    std::optional<QString> reviewSource;
    if (!missing.isEmpty())
        reviewSource = missing.first().id;
    else if (!transcript.reviewMediaSources.isEmpty())
        reviewSource = transcript.reviewMediaSources.first().id;

    leaveShownTranscript();
    m_recordings->setRecording(std::nullopt);
    m_transcript.set(transcript);
    m_selectedReviewSourceID.set(reviewSource);
    m_archiveScreen.set(ArchiveScreen::openedFromHealth);
    m_statusAlerts->setStatusText(QStringLiteral("Saved transcript opened from Archive Health"));
}

void RecordingWorkspaceViewModel::returnToRecordingChoicesFromArchiveSearch()
{
    if (m_recordings->recordingChoices().isEmpty() || m_isTranscribing.get() || m_isBatchTranscribing.get())
        return;
    closeShownTranscript();
    m_archiveScreen.set(ArchiveScreen::none);
    m_statusAlerts->setStatusText(m_recordings->recordingChoicesStatusText());
}

void RecordingWorkspaceViewModel::returnToArchiveSearchResults()
{
    // A batch does not hold this back: it shows no transcript of its own.
    if (!isViewingArchiveSearchResult() || m_isTranscribing.get())
        return;
    closeShownTranscript();
    const bool backToHealth = isViewingArchiveHealthResult();
    m_archiveScreen.set(backToHealth ? ArchiveScreen::health : ArchiveScreen::search);
    if (backToHealth) {
        m_statusAlerts->setStatusText(archiveHealthStatusText());
        refreshArchiveHealthInBackground();
    } else {
        m_statusAlerts->setStatusText(archiveSearchStatusText());
    }
}

void RecordingWorkspaceViewModel::revealArchiveHealthMedia(const ArchiveHealthItem &item)
{
    const QList<ArchiveHealthMediaReference> reachable = item.reachableMediaReferences();
    if (!reachable.isEmpty() && reachable.first().url)
        m_platformPort->revealInFileManager(*reachable.first().url);
}

quint64 RecordingWorkspaceViewModel::beginArchiveHealthRefresh()
{
    if (m_archiveHealthRefreshTask)
        m_archiveHealthRefreshTask->request_stop();
    m_isRefreshingArchiveHealth.set(true);
    return ++m_archiveHealthRefreshGeneration;
}

void RecordingWorkspaceViewModel::refreshArchiveHealthInBackground()
{
    const quint64 generation = beginArchiveHealthRefresh();
    const std::stop_source task;
    m_archiveHealthRefreshTask = task;
    runArchiveHealthRefresh(generation, task.get_token());
}

QCoro::Task<> RecordingWorkspaceViewModel::runArchiveHealthRefresh(quint64 generation, std::stop_token task)
{
    const QPointer self(this);
    // Awaited from a local: g++ 12 destroys temporaries inside a co_await expression twice.
    QCoro::Task<Result<ArchiveHealthSnapshot>> inspection = inspectArchiveHealth(m_archiveHealthInspector);
    const Result<ArchiveHealthSnapshot> result = co_await inspection;
    if (!self || task.stop_requested())
        co_return;
    applyArchiveHealthRefresh(result, generation);
}

QCoro::Task<> RecordingWorkspaceViewModel::refreshArchiveHealth()
{
    // The running background refresh is cancelled but keeps its handle; this one is awaited by its caller.
    // A token that is never stopped: only a newer generation drops this refresh's outcome.
    QCoro::Task<> refreshing = runArchiveHealthRefresh(beginArchiveHealthRefresh(), std::stop_token());
    co_await refreshing;
}

QCoro::Task<Result<ArchiveHealthSnapshot>>
RecordingWorkspaceViewModel::inspectArchiveHealth(std::shared_ptr<const ArchiveHealthInspecting> inspector)
{
    // The inspection cannot be interrupted; a refresh that no longer wants it drops its outcome.
    QFuture<Result<ArchiveHealthSnapshot>> inspecting =
        runInBackground(BackgroundPriority::utility, [inspector] { return inspector->inspect(); });
    Result<ArchiveHealthSnapshot> snapshot = co_await inspecting;
    co_return snapshot;
}

void RecordingWorkspaceViewModel::applyArchiveHealthRefresh(const Result<ArchiveHealthSnapshot> &result,
                                                            quint64 generation)
{
    // A newer refresh owns the flag and the outcome.
    if (generation != m_archiveHealthRefreshGeneration)
        return;
    m_isRefreshingArchiveHealth.set(false);
    if (!result) {
        m_statusAlerts->reportFailure(QStringLiteral("Archive Health could not finish inspecting local files: ")
                                          + result.error().message,
                                      QStringLiteral("Archive health inspection failed"));
        return;
    }
    m_archiveHealthSnapshot.set(*result);
    // A transcript opened from an archive list keeps its own status line.
    if (isViewingArchiveSearchResult())
        return;
    m_statusAlerts->setStatusText(archiveHealthStatusText());
}

QString RecordingWorkspaceViewModel::archiveHealthStatusText() const
{
    const qsizetype count = m_archiveHealthSnapshot.get().items.size();
    if (count == 0)
        return QStringLiteral("No saved transcript records found");
    return countedNoun(count, QStringLiteral("archive item")) + QStringLiteral(" inspected");
}

void RecordingWorkspaceViewModel::closeShownTranscript()
{
    leaveShownTranscript();
    m_recordings->setRecording(std::nullopt);
    m_transcript.set(std::nullopt);
}

void RecordingWorkspaceViewModel::leaveShownTranscript()
{
    // What was typed is on disk before anything else is shown, which may be the same transcript read again.
    finishTypedTextSaving();
    m_playbackController->unload();
    m_selectedTranscriptBlockIDs.set({});
}

void RecordingWorkspaceViewModel::forgetOpenedArchiveResult()
{
    if (isViewingArchiveSearchResult())
        m_archiveScreen.set(ArchiveScreen::none);
}
