/*
 * Works out which listed recordings the inbox shows under a filter and how many still wait for a
 * transcript. inboxRecordings joins each recording of the list with its key and its shown status,
 * and both the filtered list and the count are taken from those rows. Nothing is kept between
 * calls, so each answer reflects the list and statuses of that moment.
 */
#include "workspace/RecordingsController.h"

#include "workspace/InboxRecording.h"
#include "workspace/ListedRecordings.h"
#include "workspace/RecordingInboxFilter.h"

#include <algorithm>

namespace {

bool passes(RecordingInboxFilter filter, RecordingStatus status)
{
    switch (filter) {
    case RecordingInboxFilter::all:
        return true;
    case RecordingInboxFilter::newAndPending:
        // A running transcription still counts as pending, so its recording stays in this group
        // until the status changes.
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

QList<MeetingRecording> RecordingsController::filteredRecordingChoices() const
{
    const RecordingInboxFilter filter = m_inboxFilter.get();
    // The list goes out as it stands, sample included, without working out a single status.
    if (filter == RecordingInboxFilter::all)
        return m_recordingChoices.get();
    QList<MeetingRecording> filtered;
    for (const InboxRecording &listed : inboxRecordings()) {
        if (passesInboxFilter(listed, filter))
            filtered.append(listed.recording);
    }
    return filtered;
}

qsizetype RecordingsController::newAndPendingRecordingCount() const
{
    return newAndPendingRecordingCount(inboxRecordings());
}

QList<InboxRecording> RecordingsController::inboxRecordings() const
{
    const QList<MeetingRecording> &choices = m_recordingChoices.get();
    QList<InboxRecording> listed;
    listed.reserve(choices.size());
    for (qsizetype index = 0; index < choices.size(); ++index) {
        const MeetingRecording &recording = choices.at(index);
        // Keys and choices are matched by position, so both lists must have the same length and
        // order.
        const ListedRecordingKey &key = m_recordingChoiceKeys.at(index);
        listed.append({recording, key.recordingID, key.isIncludedSample, shownStatus(recording, key.recordingID)});
    }
    return listed;
}

bool RecordingsController::passesInboxFilter(const InboxRecording &listed, RecordingInboxFilter filter)
{
    // Tested first because passesFilter turns the sample down even for `all`.
    return filter == RecordingInboxFilter::all || passesFilter(listed, filter);
}

qsizetype RecordingsController::newAndPendingRecordingCount(const QList<InboxRecording> &listed)
{
    return std::ranges::count_if(listed, [](const InboxRecording &recording) {
        return passesFilter(recording, RecordingInboxFilter::newAndPending);
    });
}
