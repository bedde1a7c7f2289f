#pragma once

#include "models/TranscriptSearchResult.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <optional>

class RecordingWorkspaceViewModel;

// The archive search and what the archive holds as a test searches, opens and counts them, compiled once here: a
// change to the archive search controller's header then rebuilds this library, not every test that searches.
const QList<TranscriptSearchResult> &archiveSearchResults(const RecordingWorkspaceViewModel &viewModel);
const std::optional<QUuid> &archiveSearchPersonID(const RecordingWorkspaceViewModel &viewModel);
qsizetype savedTranscriptCount(const RecordingWorkspaceViewModel &viewModel);
bool hasSampleArchive(const RecordingWorkspaceViewModel &viewModel);
const QSet<QString> &unreadableTranscriptFiles(const RecordingWorkspaceViewModel &viewModel);

void updateArchiveSearchQuery(RecordingWorkspaceViewModel &viewModel, const QString &query);
void updateArchiveSearchPersonID(RecordingWorkspaceViewModel &viewModel, const std::optional<QUuid> &personID);
void setArchiveSearchSelectionIndex(RecordingWorkspaceViewModel &viewModel, std::optional<qsizetype> index);
void clearArchiveSearch(RecordingWorkspaceViewModel &viewModel);
QCoro::Task<> openArchiveSearchResult(RecordingWorkspaceViewModel &viewModel, TranscriptSearchResult result);
void refreshSavedTranscriptCount(RecordingWorkspaceViewModel &viewModel);
void refreshSavedTranscriptCountInBackground(RecordingWorkspaceViewModel &viewModel);
