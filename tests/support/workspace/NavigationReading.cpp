#include "NavigationReading.h"

#include "EventLoopWaiting.h"

#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/WorkspaceNavigationController.h"

bool isSidebarVisible(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.navigation().isSidebarVisible();
}

bool isSidebarAvailable(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.navigation().isSidebarAvailable();
}

bool isViewingArchiveSearch(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.navigation().isViewingArchiveSearch();
}

bool isViewingArchiveSearchResult(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.navigation().isViewingArchiveSearchResult();
}

bool isViewingArchiveHealth(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.navigation().isViewingArchiveHealth();
}

bool isViewingArchiveHealthResult(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.navigation().isViewingArchiveHealthResult();
}

void setSidebarVisible(RecordingWorkspaceViewModel &viewModel, bool visible)
{
    viewModel.navigation().setSidebarVisible(visible);
}

void showArchiveSearch(RecordingWorkspaceViewModel &viewModel)
{
    viewModel.navigation().showArchiveSearch();
}

void showArchiveHealth(RecordingWorkspaceViewModel &viewModel)
{
    viewModel.navigation().showArchiveHealth();
}

void openArchiveHealthItem(RecordingWorkspaceViewModel &viewModel, const ArchiveHealthItem &item)
{
    viewModel.navigation().openArchiveHealthItem(item);
    // The record's transcript is read on a worker.
    (void)waitUntil([&viewModel] { return !viewModel.navigation().isOpeningArchiveHealthItem(); });
}

void returnToArchiveSearchResults(RecordingWorkspaceViewModel &viewModel)
{
    viewModel.navigation().returnToArchiveSearchResults();
}

void returnToRecordingChoices(RecordingWorkspaceViewModel &viewModel)
{
    viewModel.navigation().returnToRecordingChoices();
}

void returnToRecordingChoicesFromArchiveSearch(RecordingWorkspaceViewModel &viewModel)
{
    viewModel.navigation().returnToRecordingChoicesFromArchiveSearch();
}
