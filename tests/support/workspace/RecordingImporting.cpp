#include "RecordingImporting.h"

#include "EventLoopWaiting.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/RecordingWorkspaceViewModel.h"

QCoro::Task<> loadRememberedRecordingSourcesInBackground(RecordingWorkspaceViewModel &viewModel,
                                                         bool selectSingleRecording)
{
    return viewModel.recordingImport().loadRememberedRecordingSourcesInBackground(selectSingleRecording);
}

void importFolderInBackground(RecordingWorkspaceViewModel &viewModel, const QString &folderPath)
{
    viewModel.recordingImport().importFolderInBackground(folderPath);
}

void openRecordingFolderImporter(RecordingWorkspaceViewModel &viewModel)
{
    viewModel.recordingImport().openRecordingFolderImporter();
}

void applyRememberedRecordings(RecordingWorkspaceViewModel &viewModel, const QList<MeetingRecording> &recordings,
                               bool selectSingleRecording)
{
    viewModel.recordingImport().applyRememberedRecordings(recordings, selectSingleRecording);
}

void forgetRecordingSources(RecordingWorkspaceViewModel &viewModel)
{
    viewModel.recordingImport().forgetRecordingSources();
}

void openRecordingNotification(RecordingWorkspaceViewModel &viewModel, const QString &recordingID)
{
    viewModel.recordingImport().openRecordingNotification(recordingID);
}

void openRecordingAndWait(RecordingWorkspaceViewModel &viewModel, const MeetingRecording &recording)
{
    viewModel.recordingOpening().selectRecording(recording);
    (void)waitForOpening(viewModel);
}

void openSampleArchiveAndWait(RecordingWorkspaceViewModel &viewModel)
{
    viewModel.openSampleArchive();
    (void)waitForOpening(viewModel);
}

void resetSampleArchiveAndWait(RecordingWorkspaceViewModel &viewModel)
{
    viewModel.resetSampleArchive();
    (void)waitForOpening(viewModel);
}

bool waitForOpening(RecordingWorkspaceViewModel &viewModel)
{
    const bool shown = waitUntil([&viewModel] { return !viewModel.recordingOpening().isOpening(); });
    // What opening wrote back goes to the shown transcript's writer, after the edits before it.
    viewModel.transcriptSession().finishTypedTextSaving();
    return shown;
}
