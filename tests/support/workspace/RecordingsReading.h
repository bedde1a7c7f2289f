#pragma once

#include "models/MeetingRecording.h"
#include "models/RecordingIndex.h"
#include "models/RecordingSource.h"
#include "workspace/RecordingInboxFilter.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class RecordingWorkspaceViewModel;

// The open recording, the recording list and the statuses as a test reads and sets them, compiled once here: a
// change to the recordings controller's header then rebuilds this library, not every test that looks at the list.
const std::optional<MeetingRecording> &openedRecording(const RecordingWorkspaceViewModel &viewModel);
const QList<MeetingRecording> &recordingChoices(const RecordingWorkspaceViewModel &viewModel);
QList<MeetingRecording> userRecordingChoices(const RecordingWorkspaceViewModel &viewModel);
QString recordingChoicesStatusText(const RecordingWorkspaceViewModel &viewModel);
bool hasIncludedSampleRecording(const RecordingWorkspaceViewModel &viewModel);
bool isImporting(const RecordingWorkspaceViewModel &viewModel);
const QList<RecordingSource> &recordingSources(const RecordingWorkspaceViewModel &viewModel);
std::optional<QString> currentSavedTranscriptURL(const RecordingWorkspaceViewModel &viewModel);

const QHash<QString, RecordingStatus> &recordingStatuses(const RecordingWorkspaceViewModel &viewModel);
const QHash<QString, QString> &recordingStatusDetails(const RecordingWorkspaceViewModel &viewModel);
const QHash<QString, RecordingIndexEntry> &recordingIndexEntries(const RecordingWorkspaceViewModel &viewModel);
void saveStatus(RecordingWorkspaceViewModel &viewModel, RecordingStatus status, const MeetingRecording &recording,
                const std::optional<QString> &detail);

RecordingInboxFilter inboxFilter(const RecordingWorkspaceViewModel &viewModel);
void setInboxFilter(RecordingWorkspaceViewModel &viewModel, RecordingInboxFilter filter);
QList<MeetingRecording> filteredRecordingChoices(const RecordingWorkspaceViewModel &viewModel);
qsizetype newAndPendingRecordingCount(const RecordingWorkspaceViewModel &viewModel);
