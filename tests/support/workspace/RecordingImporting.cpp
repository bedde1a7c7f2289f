#include "RecordingImporting.h"

#include "workspace/RecordingImportController.h"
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
