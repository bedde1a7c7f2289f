#pragma once

#include "models/MeetingRecording.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

class RecordingWorkspaceViewModel;

// Reloading the remembered folders, importing and forgetting them, and opening a notified recording, as a test
// does them, compiled once here: a change to the import controller's header then rebuilds this library, not every
// test that brings recordings into the list.
QCoro::Task<> loadRememberedRecordingSourcesInBackground(RecordingWorkspaceViewModel &viewModel,
                                                         bool selectSingleRecording);
void importFolderInBackground(RecordingWorkspaceViewModel &viewModel, const QString &folderPath);
void openRecordingFolderImporter(RecordingWorkspaceViewModel &viewModel);
void applyRememberedRecordings(RecordingWorkspaceViewModel &viewModel, const QList<MeetingRecording> &recordings,
                               bool selectSingleRecording);
void forgetRecordingSources(RecordingWorkspaceViewModel &viewModel);
void openRecordingNotification(RecordingWorkspaceViewModel &viewModel, const QString &recordingID);
// Opens the recording as the list does and waits until its transcript, read on a worker, is shown and what
// opening wrote back is written.
void openRecordingAndWait(RecordingWorkspaceViewModel &viewModel, const MeetingRecording &recording);
// The sample commands, waiting as `openRecordingAndWait` does for the sample they open.
void openSampleArchiveAndWait(RecordingWorkspaceViewModel &viewModel);
void resetSampleArchiveAndWait(RecordingWorkspaceViewModel &viewModel);
// Waits until a recording being opened is shown, however it was opened; whether it was in time.
bool waitForOpening(RecordingWorkspaceViewModel &viewModel);
