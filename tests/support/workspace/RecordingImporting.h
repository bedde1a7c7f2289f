#pragma once

struct MeetingRecording;
class RecordingWorkspaceViewModel;

// Opening a recording or the included sample as the window does it, waiting until the transcript, read on a
// worker, is shown and what opening wrote back is written.
void openRecordingAndWait(RecordingWorkspaceViewModel &viewModel, const MeetingRecording &recording);
// The sample commands, waiting as `openRecordingAndWait` does for the sample they open.
void openSampleArchiveAndWait(RecordingWorkspaceViewModel &viewModel);
void resetSampleArchiveAndWait(RecordingWorkspaceViewModel &viewModel);
// Waits until a recording being opened is shown, however it was opened; whether it was in time.
bool waitForOpening(RecordingWorkspaceViewModel &viewModel);
