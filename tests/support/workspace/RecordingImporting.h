#pragma once

struct MeetingRecording;
class WorkspaceControllers;
class WorkspaceControllersOnDemand;
class RecordingWorkspaceViewModel;

// Opening a recording or the included sample as the window does it, waiting until the transcript, read on a
// worker, is shown and what opening wrote back is written; on the application's controllers or on the window's
// view model holding them.
template <typename Controllers>
void openRecordingAndWait(Controllers &controllers, const MeetingRecording &recording);
// The sample commands, waiting as `openRecordingAndWait` does for the sample they open.
template <typename Controllers>
void openSampleArchiveAndWait(Controllers &controllers);
template <typename Controllers>
void resetSampleArchiveAndWait(Controllers &controllers);
// Removes the sample, waiting until its files are gone on a worker and the window has been told.
template <typename Controllers>
void removeSampleArchiveAndWait(Controllers &controllers);
// Waits until a recording being opened is shown, however it was opened; whether it was in time.
template <typename Controllers>
bool waitForOpening(Controllers &controllers);

#define QUORVANE_DECLARE_RECORDING_IMPORTING(Controllers)                                                             \
    extern template void openRecordingAndWait(Controllers &, const MeetingRecording &);                               \
    extern template void openSampleArchiveAndWait(Controllers &);                                                      \
    extern template void resetSampleArchiveAndWait(Controllers &);                                                     \
    extern template void removeSampleArchiveAndWait(Controllers &);                                                    \
    extern template bool waitForOpening(Controllers &);
QUORVANE_DECLARE_RECORDING_IMPORTING(WorkspaceControllers)
QUORVANE_DECLARE_RECORDING_IMPORTING(WorkspaceControllersOnDemand)
QUORVANE_DECLARE_RECORDING_IMPORTING(RecordingWorkspaceViewModel)
#undef QUORVANE_DECLARE_RECORDING_IMPORTING
