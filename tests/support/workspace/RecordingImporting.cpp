#include "RecordingImporting.h"

#include "BackgroundWorkWaiting.h"
#include "EventLoopWaiting.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/SampleArchiveController.h"
#include "workspace/TranscriptSessionController.h"

void openRecordingAndWait(RecordingWorkspaceViewModel &viewModel, const MeetingRecording &recording)
{
    viewModel.recordingOpening().selectRecording(recording);
    (void)waitForOpening(viewModel);
}

void openSampleArchiveAndWait(RecordingWorkspaceViewModel &viewModel)
{
    viewModel.sampleArchive().openSampleArchive();
    (void)waitForOpening(viewModel);
}

void resetSampleArchiveAndWait(RecordingWorkspaceViewModel &viewModel)
{
    viewModel.sampleArchive().resetSampleArchive();
    // The reset's files change on a worker; the opening it may start follows.
    (void)waitForBackgroundWork();
    (void)waitForOpening(viewModel);
}

bool waitForOpening(RecordingWorkspaceViewModel &viewModel)
{
    const bool shown = waitUntil([&viewModel] { return !viewModel.recordingOpening().isOpening(); });
    // What opening wrote back goes to the shown transcript's writer, after the edits before it.
    viewModel.transcriptSession().finishTypedTextSaving();
    return shown;
}
