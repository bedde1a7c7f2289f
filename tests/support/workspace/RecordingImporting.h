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
