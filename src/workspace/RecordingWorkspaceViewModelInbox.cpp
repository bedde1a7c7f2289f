#include "workspace/RecordingWorkspaceViewModel.h"

#include <algorithm>
#include <iterator>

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

// The sample is there to try things out; it never waits for anything and needs no attention.
bool passesFilter(const InboxRecording &recording, RecordingInboxFilter filter)
{
    return !recording.isIncludedSample && passes(filter, recording.status);
}

} // namespace

QList<MeetingRecording> RecordingWorkspaceViewModel::filteredRecordingChoices() const
{
    const RecordingInboxFilter filter = m_inboxFilter.get();
    if (filter == RecordingInboxFilter::all)
        return m_recordingChoices.get();
    QList<MeetingRecording> filtered;
    for (const InboxRecording &listed : passingInboxFilter(inboxRecordings(), filter))
        filtered.append(listed.recording);
    return filtered;
}

qsizetype RecordingWorkspaceViewModel::newAndPendingRecordingCount() const
{
    return newAndPendingRecordingCount(inboxRecordings());
}

QList<InboxRecording> RecordingWorkspaceViewModel::inboxRecordings() const
{
    const QList<MeetingRecording> &choices = m_recordingChoices.get();
    QList<InboxRecording> listed;
    listed.reserve(choices.size());
    for (qsizetype index = 0; index < choices.size(); ++index) {
        const MeetingRecording &recording = choices.at(index);
        const ListedRecordingKey &key = m_recordingChoiceKeys.at(index);
        // The status worked out for the recording, as it stands, else its default.
        const auto stored = m_recordingStatuses.get().constFind(key.recordingID);
        const RecordingStatus status =
            stored != m_recordingStatuses.get().constEnd() ? *stored : defaultStatus(recording);
        listed.append({recording, key.recordingID, key.isIncludedSample, status});
    }
    return listed;
}

QList<InboxRecording> RecordingWorkspaceViewModel::passingInboxFilter(const QList<InboxRecording> &listed,
                                                                      RecordingInboxFilter filter)
{
    if (filter == RecordingInboxFilter::all)
        return listed;
    QList<InboxRecording> filtered;
    std::ranges::copy_if(listed, std::back_inserter(filtered),
                         [filter](const InboxRecording &recording) { return passesFilter(recording, filter); });
    return filtered;
}

qsizetype RecordingWorkspaceViewModel::newAndPendingRecordingCount(const QList<InboxRecording> &listed)
{
    return std::ranges::count_if(listed, [](const InboxRecording &recording) {
        return passesFilter(recording, RecordingInboxFilter::newAndPending);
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
