/*
 * Forwards each call to the recordings controller held by the view model, keeping no state of its
 * own, so that the tests need only the light header.
 */
#include "RecordingsReading.h"

#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"

// Hands on a reference, so the controller's getter must return one too; if it returned by value,
// this reference would dangle.
const std::optional<MeetingRecording> &openedRecording(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.recordings().recording();
}

// Nothing is copied here, so a test that compares the list before and after a change should take
// its own copy first.
const QList<MeetingRecording> &recordingChoices(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.recordings().recordingChoices();
}

// Returned by value, unlike recordingChoices, so the result is the caller's own and stays as it
// was when read.
QList<MeetingRecording> userRecordingChoices(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.recordings().userRecordingChoices();
}

QString recordingChoicesStatusText(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.recordings().recordingChoicesStatusText();
}

bool hasIncludedSampleRecording(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.recordings().hasIncludedSampleRecording();
}

bool isImporting(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.recordings().isImporting();
}

const QList<RecordingSource> &recordingSources(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.recordings().recordingSources();
}

// An empty optional is passed on as it is, so check it before reading the value.
std::optional<QString> currentSavedTranscriptURL(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.recordings().currentSavedTranscriptURL();
}

// On this const hash, operator[] gives a default value for a missing key; use contains() to tell
// that from a stored status.
const QHash<QString, RecordingStatus> &recordingStatuses(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.recordings().recordingStatuses();
}

const QHash<QString, QString> &recordingStatusDetails(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.recordings().recordingStatusDetails();
}

const QHash<QString, RecordingIndexEntry> &recordingIndexEntries(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.recordings().recordingIndexEntries();
}

// The detail has no default, so a caller without one passes std::nullopt.
void saveStatus(RecordingWorkspaceViewModel &viewModel, RecordingStatus status, const MeetingRecording &recording,
                const std::optional<QString> &detail)
{
    viewModel.recordings().saveStatus(status, recording, detail);
}

RecordingInboxFilter inboxFilter(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.recordings().inboxFilter();
}

void setInboxFilter(RecordingWorkspaceViewModel &viewModel, RecordingInboxFilter filter)
{
    viewModel.recordings().setInboxFilter(filter);
}

QList<MeetingRecording> filteredRecordingChoices(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.recordings().filteredRecordingChoices();
}

qsizetype newAndPendingRecordingCount(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.recordings().newAndPendingRecordingCount();
}
