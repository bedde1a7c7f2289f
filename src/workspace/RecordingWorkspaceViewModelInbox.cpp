#include "RecordingWorkspaceViewModel.h"

namespace {

bool passes(RecordingInboxFilter filter, RecordingStatus status)
{
    switch (filter) {
    case RecordingInboxFilter::all:
        return true;
    case RecordingInboxFilter::newAndPending:
        return status == RecordingStatus::new_ || status == RecordingStatus::notTranscribed
            || status == RecordingStatus::inProgress;
    case RecordingInboxFilter::saved:
        return status == RecordingStatus::transcriptSaved;
    case RecordingInboxFilter::needsAttention:
        return status == RecordingStatus::needsAttention;
    }
    return false;
}

// The status the list shows: the one worked out for the recording, as it stands, else its default.
RecordingStatus listedStatus(const RecordingWorkspaceViewModel &viewModel, const MeetingRecording &recording)
{
    const auto stored = viewModel.recordingStatuses().constFind(recording.recordingID());
    return stored != viewModel.recordingStatuses().constEnd() ? *stored : viewModel.defaultStatus(recording);
}

} // namespace

QList<MeetingRecording> RecordingWorkspaceViewModel::filteredRecordingChoices() const
{
    const RecordingInboxFilter filter = m_inboxFilter.get();
    if (filter == RecordingInboxFilter::all)
        return m_recordingChoices.get();
    QList<MeetingRecording> filtered;
    // The sample is there to try things out; it never waits for anything and needs no attention.
    for (const MeetingRecording &recording : userRecordingChoices()) {
        if (passes(filter, listedStatus(*this, recording)))
            filtered.append(recording);
    }
    return filtered;
}

qsizetype RecordingWorkspaceViewModel::newAndPendingRecordingCount() const
{
    return std::ranges::count_if(userRecordingChoices(), [this](const MeetingRecording &recording) {
        return passes(RecordingInboxFilter::newAndPending, listedStatus(*this, recording));
    });
}

void RecordingWorkspaceViewModel::openRecordingNotification(const QString &recordingID)
{
    // Whatever the list's filter hides: the user asked for this recording by clicking its notification.
    for (const MeetingRecording &recording : m_recordingChoices.get()) {
        if (recording.recordingID() == recordingID) {
            selectRecording(recording);
            return;
        }
    }
    // Not listed yet (the window has just opened, or the watch has not reloaded since): the next load that
    // lists it opens it.
    m_pendingNotificationRecordingID = recordingID;
    loadRememberedRecordingSourcesInBackground(false);
}
