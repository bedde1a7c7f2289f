#include "RecordingImporting.h"

#include "BackgroundWorkWaiting.h"
#include "EventLoopWaiting.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/SampleArchiveController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceControllers.h"

template <typename Controllers>
void openRecordingAndWait(Controllers &controllers, const MeetingRecording &recording)
{
    controllers.recordingOpening().selectRecording(recording);
    (void)waitForOpening(controllers);
}

template <typename Controllers>
void openSampleArchiveAndWait(Controllers &controllers)
{
    controllers.sampleArchive().openSampleArchive();
    (void)waitForOpening(controllers);
}

template <typename Controllers>
void resetSampleArchiveAndWait(Controllers &controllers)
{
    controllers.sampleArchive().resetSampleArchive();
    // The reset's files change on a worker; the opening it may start follows.
    (void)waitForBackgroundWork();
    (void)waitForOpening(controllers);
}

template <typename Controllers>
void removeSampleArchiveAndWait(Controllers &controllers)
{
    controllers.sampleArchive().removeSampleArchive();
    // The files go in order with the typed text's writes, and the list follows once their outcome is handled.
    controllers.transcriptSession().finishTypedTextSaving();
}

template <typename Controllers>
bool waitForOpening(Controllers &controllers)
{
    const bool shown = waitUntil([&controllers] { return !controllers.recordingOpening().isOpening(); });
    // What opening wrote back goes to the shown transcript's writer, after the edits before it.
    controllers.transcriptSession().finishTypedTextSaving();
    return shown;
}

#define QUORVANE_DEFINE_RECORDING_IMPORTING(Controllers)                                                              \
    template void openRecordingAndWait(Controllers &, const MeetingRecording &);                                      \
    template void openSampleArchiveAndWait(Controllers &);                                                             \
    template void resetSampleArchiveAndWait(Controllers &);                                                            \
    template void removeSampleArchiveAndWait(Controllers &);                                                           \
    template bool waitForOpening(Controllers &);
QUORVANE_DEFINE_RECORDING_IMPORTING(WorkspaceControllers)
QUORVANE_DEFINE_RECORDING_IMPORTING(WorkspaceControllersOnDemand)
QUORVANE_DEFINE_RECORDING_IMPORTING(RecordingWorkspaceViewModel)
