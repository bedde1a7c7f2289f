/*
 * Opens a recording and publishes the result through the view model's observable values. What
 * belonged to the previous recording is cleared first, so each early return leaves a consistent
 * view. The transcript then comes from the sample store or the recording's own store, and its
 * outcome decides the status, the status text and whether existing transcripts are searched for. A
 * saved transcript also has its source snapshots compared with the recording and is written back
 * only if they differ.
 */
#include "RecordingWorkspaceViewModel.h"

#include "CountedNoun.h"

#include <algorithm>

void RecordingWorkspaceViewModel::selectRecording(const MeetingRecording &recording)
{
    m_playbackController->unload();
    cancelExistingTranscriptIntake();
    // Without a selection, preparing playback takes the transcript's first source and does not
    // look for an ID chosen in another recording.
    m_selectedReviewSourceID.set(std::nullopt);
    m_recording.set(recording);
    m_selectedSourceArtifactID.set(std::nullopt);
    m_selectedTranscriptBlockIDs.set({});
    setArchiveViewFlags(false, false, false, false);

    if (isIncludedSample(recording)) {
        // An error, an empty optional and a value are three different outcomes: unreadable,
        // missing and loaded.
        const Result<std::optional<TranscriptDocument>> sample = m_store.loadSample();
        if (!sample) {
            m_transcript.set(std::nullopt);
            m_errorMessage.set(sample.error().message);
            // The sample's status lives in memory only: it never gets an entry in the recording index.
            m_recordingStatuses.update(
                [&](auto &statuses) { statuses.insert(recording.recordingID(), RecordingStatus::needsAttention); });
            m_recordingStatusDetails.update(
                [&](auto &details) { details.insert(recording.recordingID(), sample.error().message); });
            m_statusText.set(QStringLiteral("Saved transcript could not be loaded"));
            return;
        }
        m_transcript.set(*sample);
        m_recordingStatuses.update([&](auto &statuses) {
            statuses.insert(recording.recordingID(),
                            *sample ? RecordingStatus::transcriptSaved : RecordingStatus::needsAttention);
        });
        // Removes the message that an earlier failed opening may have left for this recording.
        m_recordingStatusDetails.update([&](auto &details) { details.remove(recording.recordingID()); });
        m_statusText.set(*sample ? QStringLiteral("Included sample loaded")
                                 : QStringLiteral("Included sample transcript is missing"));
        prepareReviewPlayback();
        return;
    }

    const Result<std::optional<TranscriptDocument>> saved = m_store.load(recording);
    if (!saved) {
        m_transcript.set(std::nullopt);
        m_errorMessage.set(saved.error().message);
        saveStatus(RecordingStatus::needsAttention, recording, saved.error().message);
        m_statusText.set(QStringLiteral("Saved transcript could not be loaded"));
        return;
    }
    m_transcript.set(*saved);
    if (!*saved) {
        // No transcript is not a failure: the recording gets its default status, without a detail.
        saveStatus(defaultStatus(recording), recording, std::nullopt);
        m_statusText.set(countedNoun(recording.assets.size(), QStringLiteral("recording file"))
                         + QStringLiteral(" indexed"));
        discoverExistingTranscriptCandidates(recording);
        return;
    }
    m_existingTranscriptCandidates.set({});
    // Must follow the setting of the transcript above, since it reads the shown one and returns if
    // there is none.
    refreshSourceArtifacts(recording);
    saveStatus(RecordingStatus::transcriptSaved, recording, std::nullopt);
    const std::optional<TranscriptImportProvenance> &provenance = (*saved)->importProvenance;
    if (!provenance)
        m_statusText.set(QStringLiteral("Saved transcript loaded"));
    else if (provenance->hasMediaTimestamps)
        m_statusText.set(QStringLiteral("Imported transcript loaded with timestamps"));
    else
        m_statusText.set(QStringLiteral("Imported transcript loaded · timestamp seeking unavailable"));
    prepareReviewPlayback();
}

void RecordingWorkspaceViewModel::refreshSourceArtifacts(const MeetingRecording &recording)
{
    if (!m_transcript.get())
        return;
    const QDateTime now = m_now();
    // A reference into the shown transcript, so it must not be used once that is replaced below.
    const QList<SourceArtifact> &stored = m_transcript.get()->sourceArtifacts;
    QList<SourceArtifact> refreshed =
        refreshedSourceArtifacts(stored, m_sourceArtifactParser.snapshotArtifacts(recording, now));
    // Nothing replaced and nothing new: the transcript stays as stored, in its stored order.
    if (refreshed.size() == stored.size() && std::ranges::is_permutation(refreshed, stored))
        return;
    // Only a real difference gets here. Stored A, B against refreshed B, A returns above; a
    // refreshed A, B, C goes on and is saved.
    TranscriptDocument changed = *m_transcript.get();
    changed.sourceArtifacts = std::move(refreshed);
    changed.updatedAt = now;
    // Set before the folder path and title are filled in, so those two changes reach only the
    // saved document.
    m_transcript.set(changed);
    // The refreshed snapshots stay shown when they cannot be saved; the next opening compares and saves again.
    changed.recordingFolderPath = recording.folderPath;
    changed.title = recording.folderName;
    (void)m_store.persistAssociatedTranscript(std::move(changed), recording);
}
