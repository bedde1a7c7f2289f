#include "workspace/RecordingOpeningController.h"

#include "models/MeetingRecording.h"
#include "platform/FileIdentity.h"
#include "workspace/ExistingTranscriptIntakeController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewController.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceNavigationController.h"
#include "workspace/WorkspacePlatformPort.h"

#include <algorithm>

RecordingOpeningController::RecordingOpeningController(Collaborators collaborators, Controllers controllers,
                                                       QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
    , m_controllers(controllers)
{
}

void RecordingOpeningController::selectRecording(const MeetingRecording &chosen)
{
    // A copy: the caller's reference may point into state that opening replaces.
    const MeetingRecording recording = chosen;
    const QString id = recording.recordingID();
    RecordingsController &recordings = m_controllers.recordings;
    ShownTranscriptController &shown = m_controllers.shown;
    StatusAlertsController &statusAlerts = m_controllers.statusAlerts;
    m_controllers.session.finishTypedTextSaving();
    m_controllers.playback.unload();
    m_controllers.intake.cancel();
    m_controllers.review.setSelectedReviewSourceID(std::nullopt);
    recordings.setRecording(recording);
    m_controllers.review.setSelectedSourceArtifactID(std::nullopt);
    shown.clearTranscriptBlockSelection();
    m_controllers.navigation.setArchiveScreen(ArchiveScreen::none);

    if (recordings.isIncludedSample(recording)) {
        const Result<std::optional<TranscriptDocument>> sample = m_collaborators.store.loadSample();
        if (!sample) {
            showUnreadableTranscript(recording, true, sample.error());
            return;
        }
        shown.setTranscript(*sample);
        // The sample's status lives in memory only: it never gets an entry in the recording index here.
        const bool found = sample->has_value();
        recordings.showUnstoredStatus(id, found ? RecordingStatus::transcriptSaved : RecordingStatus::needsAttention,
                                      std::nullopt);
        statusAlerts.setStatusText(found ? QStringLiteral("Included sample loaded")
                                         : QStringLiteral("Included sample transcript is missing"));
        m_controllers.review.prepareReviewPlayback();
        return;
    }

    const Result<std::optional<TranscriptDocument>> loaded = m_collaborators.store.load(recording);
    if (!loaded) {
        showUnreadableTranscript(recording, false, loaded.error());
        return;
    }
    shown.setTranscript(*loaded);
    if (!*loaded) {
        // A recording a run is working on is being transcribed, not ready to be.
        if (!recordings.isBeingTranscribed(id))
            recordings.saveStatus(recordings.defaultStatus(recording), recording, std::nullopt);
        const qsizetype files = recording.assets.size();
        statusAlerts.setStatusText(
            QStringLiteral("%1 recording file%2 indexed").arg(files).arg(files == 1 ? QString() : QStringLiteral("s")));
        m_controllers.intake.discoverCandidates(recording);
        return;
    }

    m_controllers.intake.clearCandidates();
    refreshSourceArtifacts(recording);
    recordings.saveStatus(RecordingStatus::transcriptSaved, recording, std::nullopt);
    const std::optional<TranscriptImportProvenance> &provenance = (*loaded)->importProvenance;
    if (!provenance)
        statusAlerts.setStatusText(QStringLiteral("Saved transcript loaded"));
    else if (provenance->hasMediaTimestamps)
        statusAlerts.setStatusText(QStringLiteral("Imported transcript loaded with timestamps"));
    else
        statusAlerts.setStatusText(QStringLiteral("Imported transcript loaded · timestamp seeking unavailable"));
    m_controllers.review.prepareReviewPlayback();
}

void RecordingOpeningController::showUnreadableTranscript(const MeetingRecording &recording, bool isSample,
                                                          const Error &error)
{
    m_controllers.shown.setTranscript(std::nullopt);
    m_controllers.statusAlerts.setErrorMessage(error.message);
    if (isSample) {
        m_controllers.recordings.showUnstoredStatus(recording.recordingID(), RecordingStatus::needsAttention,
                                                    error.message);
    } else {
        m_controllers.recordings.saveStatus(RecordingStatus::needsAttention, recording, error.message);
    }
    m_controllers.statusAlerts.setStatusText(QStringLiteral("Saved transcript could not be loaded"));
}

void RecordingOpeningController::refreshSourceArtifacts(const MeetingRecording &recording)
{
    if (!m_controllers.shown.transcript())
        return;
    const QDateTime now = m_collaborators.now();
    TranscriptDocument transcript = *m_controllers.shown.transcript();
    QList<SourceArtifact> refreshed = refreshedSourceArtifacts(
        transcript.sourceArtifacts, m_collaborators.sourceArtifactParser.snapshotArtifacts(recording, now));
    // Every stored snapshot stays unless it is replaced, so the same snapshots in any order mean nothing
    // changed and nothing was added.
    if (std::ranges::is_permutation(refreshed, transcript.sourceArtifacts))
        return;
    transcript.sourceArtifacts = std::move(refreshed);
    transcript.updatedAt = now;
    m_controllers.shown.setTranscript(transcript);
    // The shown transcript keeps the fresh snapshots either way; a failed save is made again at the next
    // opening, which compares the snapshots anew.
    (void)m_collaborators.store.persistAssociatedTranscript(std::move(transcript), recording);
}

void RecordingOpeningController::revealInFinder(const MeetingRecording &recording)
{
    const QList<RecordingAsset> candidates = recording.transcriptionCandidates();
    if (!candidates.isEmpty() && pathExists(candidates.first().path)) {
        m_collaborators.platformPort->revealInFileManager(candidates.first().path);
        return;
    }
    m_collaborators.platformPort->open(recording.folderPath);
}
