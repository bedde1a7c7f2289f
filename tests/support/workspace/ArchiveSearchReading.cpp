/*
 * Free functions that fetch the archive search controller from the view model on each call and
 * pass the arguments or the result straight through. They keep no state and check nothing, so what
 * a test sees is the controller's own answer.
 */
#include "ArchiveSearchReading.h"

#include "workspace/ArchiveSearchController.h"
#include "workspace/RecordingWorkspaceViewModel.h"

// Hands on a reference, not a copy: a test that compares the results before and after another
// search must copy the first list itself.
const QList<TranscriptSearchResult> &archiveSearchResults(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.archiveSearch().archiveSearchResults();
}

const std::optional<QUuid> &archiveSearchPersonID(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.archiveSearch().archiveSearchPersonID();
}

qsizetype savedTranscriptCount(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.archiveSearch().savedTranscriptCount();
}

bool hasSampleArchive(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.archiveSearch().hasSampleArchive();
}

const QSet<QString> &unreadableTranscriptFiles(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.archiveSearch().unreadableTranscriptFiles();
}

void updateArchiveSearchQuery(RecordingWorkspaceViewModel &viewModel, const QString &query)
{
    viewModel.archiveSearch().updateArchiveSearchQuery(query);
}

void updateArchiveSearchPersonID(RecordingWorkspaceViewModel &viewModel, const std::optional<QUuid> &personID)
{
    viewModel.archiveSearch().updateArchiveSearchPersonID(personID);
}

// An absent index is passed on like a number, so clearing the selection takes the same path as
// setting it.
void setArchiveSearchSelectionIndex(RecordingWorkspaceViewModel &viewModel, std::optional<qsizetype> index)
{
    viewModel.archiveSearch().setArchiveSearchSelectionIndex(index);
}

void clearArchiveSearch(RecordingWorkspaceViewModel &viewModel)
{
    viewModel.archiveSearch().clearArchiveSearch();
}

// Not a coroutine itself: it moves the result into the controller's call and returns that task,
// which is the one the caller awaits.
QCoro::Task<> openArchiveSearchResult(RecordingWorkspaceViewModel &viewModel, TranscriptSearchResult result)
{
    return viewModel.archiveSearch().openArchiveSearchResult(std::move(result));
}

void refreshSavedTranscriptCount(RecordingWorkspaceViewModel &viewModel)
{
    viewModel.archiveSearch().refreshSavedTranscriptCount();
}

void refreshSavedTranscriptCountInBackground(RecordingWorkspaceViewModel &viewModel)
{
    viewModel.archiveSearch().refreshSavedTranscriptCountInBackground();
}
