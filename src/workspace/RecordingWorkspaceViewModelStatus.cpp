/*
 * Keeps recording statuses, their detail texts and their index entries in three maps keyed by
 * recording identifier, in step with the stored index. One path records a single change as it
 * happens; the other goes through a list, works out each status from the saved transcript and the
 * stored entry, and writes the result back. Both read the entry again after writing, so the map
 * holds what the store returns and not what was sent.
 */
#include "RecordingWorkspaceViewModel.h"

namespace {
const QString interruptedDetail = QStringLiteral("The previous transcription was interrupted.");
const QString unreadableStatusDetail = QStringLiteral("Quorvane could not read the saved recording status.");
} // namespace

void RecordingWorkspaceViewModel::saveStatus(RecordingStatus status, const MeetingRecording &recording,
                                             const std::optional<QString> &detail)
{
    const QString id = recording.recordingID();
    m_recordingStatuses.update([&](auto &statuses) { statuses.insert(id, status); });
    // A missing detail removes the old one, so the text of an earlier failure does not stay beside
    // a new status.
    m_recordingStatusDetails.update([&](auto &details) {
        if (detail)
            details.insert(id, *detail);
        else
            details.remove(id);
    });
    // The status shown is what counts; a failed write leaves it shown and is tried again at the next change.
    (void)m_store.upsertRecordingIndexEntry(recording, status, detail);
    // If the entry is absent or cannot be read, the cached one is dropped. After a failed write
    // this may still be the earlier entry.
    const Result<std::optional<RecordingIndexEntry>> stored = m_store.recordingIndexEntry(recording);
    m_recordingIndexEntries.update([&](auto &entries) {
        if (stored && *stored)
            entries.insert(id, **stored);
        else
            entries.remove(id);
    });
}

void RecordingWorkspaceViewModel::refreshStatuses(const QList<MeetingRecording> &recordings)
{
    const std::optional<QString> sampleFolder = includedSampleFolder();
    // The loop works on copies, and each map is set once at the end, so observers are not notified
    // per recording. Recordings outside the given list keep their values.
    auto statuses = m_recordingStatuses.get();
    auto details = m_recordingStatusDetails.get();
    auto entries = m_recordingIndexEntries.get();

    for (const MeetingRecording &recording : recordings) {
        const QString id = recording.recordingID();
        // The sample gets a fixed status without the index being read or written for it.
        if (isIncludedSample(recording, sampleFolder)) {
            statuses.insert(id, RecordingStatus::transcriptSaved);
            details.remove(id);
            continue;
        }

        // A store failure affects only the recording at hand; the loop goes on with the next one.
        const auto markUnreadable = [&] {
            statuses.insert(id, RecordingStatus::needsAttention);
            details.insert(id, unreadableStatusDetail);
        };
        const Result<std::optional<RecordingIndexEntry>> stored = m_store.recordingIndexEntry(recording);
        if (!stored) {
            markUnreadable();
            continue;
        }
        if (*stored)
            entries.insert(id, **stored);

        const std::optional<RecordingStatus> storedStatus =
            *stored ? std::optional((*stored)->status) : std::nullopt;
        // For example, a stored inProgress without a saved transcript resolves to needsAttention,
        // and the detail becomes the interrupted text. Both are written below, so the next refresh
        // reads needsAttention with that text and keeps it. The detail needs the stored entry as
        // well, because the resolved status no longer tells that a run was under way.
        const RecordingStatus status = resolvedStatus(recording, storedStatus);
        const std::optional<QString> detail = statusDetail(recording, *stored, status);
        statuses.insert(id, status);
        if (detail)
            details.insert(id, *detail);
        else
            details.remove(id);

        // The index then holds what is shown, so an interrupted run reads as one from now on.
        if (!m_store.upsertRecordingIndexEntry(recording, status, detail)) {
            markUnreadable();
            continue;
        }
        const Result<std::optional<RecordingIndexEntry>> written = m_store.recordingIndexEntry(recording);
        if (!written) {
            markUnreadable();
            continue;
        }
        if (*written)
            entries.insert(id, **written);
        else
            entries.remove(id);
    }

    m_recordingStatuses.set(std::move(statuses));
    m_recordingStatusDetails.set(std::move(details));
    m_recordingIndexEntries.set(std::move(entries));
}

RecordingStatus RecordingWorkspaceViewModel::defaultStatus(const MeetingRecording &recording) const
{
    // A sample whose transcript is missing or unreadable falls through to the checks used for
    // other recordings.
    if (isIncludedSample(recording)) {
        if (const auto sample = m_store.loadSample(); sample && *sample)
            return RecordingStatus::transcriptSaved;
    }
    if (recording.transcriptionCandidates().isEmpty())
        return RecordingStatus::needsAttention;
    if (const auto saved = m_store.savedTranscriptURL(recording); saved && *saved)
        return RecordingStatus::transcriptSaved;
    return RecordingStatus::notTranscribed;
}

RecordingStatus RecordingWorkspaceViewModel::resolvedStatus(const MeetingRecording &recording,
                                                            std::optional<RecordingStatus> storedStatus) const
{
    // A saved transcript outranks whatever the index says, even a stored needsAttention. A failed
    // lookup counts as no transcript.
    if (const auto saved = m_store.savedTranscriptURL(recording); saved && *saved)
        return RecordingStatus::transcriptSaved;
    if (!storedStatus)
        return defaultStatus(recording);
    if (*storedStatus == RecordingStatus::inProgress)
        return RecordingStatus::needsAttention;
    return *storedStatus;
}

std::optional<QString> RecordingWorkspaceViewModel::statusDetail(const MeetingRecording &recording,
                                                                 const std::optional<RecordingIndexEntry> &storedEntry,
                                                                 RecordingStatus resolvedStatus) const
{
    // Other statuses carry no detail, which makes the refresh remove an old one.
    if (resolvedStatus != RecordingStatus::needsAttention)
        return std::nullopt;
    if (storedEntry && storedEntry->status == RecordingStatus::inProgress)
        return interruptedDetail;
    // An empty stored text counts as none, so one of the general texts below is used: which one
    // depends on whether there was anything to transcribe.
    if (storedEntry && storedEntry->statusDetail && !storedEntry->statusDetail->isEmpty())
        return storedEntry->statusDetail;
    if (!recording.transcriptionCandidates().isEmpty())
        return QStringLiteral("Transcription failed.");
    return QStringLiteral("No usable transcription source found.");
}
