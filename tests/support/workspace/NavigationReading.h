#pragma once

class RecordingWorkspaceViewModel;
struct ArchiveHealthItem;

// Which screen of the workspace shows, and the moves between them, as a test reads and makes them, compiled once
// here: a change to the navigation controller's header then rebuilds this library, not every test that moves
// between the list and the archive.
bool isSidebarVisible(const RecordingWorkspaceViewModel &viewModel);
bool isSidebarAvailable(const RecordingWorkspaceViewModel &viewModel);
bool isViewingArchiveSearch(const RecordingWorkspaceViewModel &viewModel);
bool isViewingArchiveSearchResult(const RecordingWorkspaceViewModel &viewModel);
bool isViewingArchiveHealth(const RecordingWorkspaceViewModel &viewModel);
bool isViewingArchiveHealthResult(const RecordingWorkspaceViewModel &viewModel);

void setSidebarVisible(RecordingWorkspaceViewModel &viewModel, bool visible);
void showArchiveSearch(RecordingWorkspaceViewModel &viewModel);
void showArchiveHealth(RecordingWorkspaceViewModel &viewModel);
void openArchiveHealthItem(RecordingWorkspaceViewModel &viewModel, const ArchiveHealthItem &item);
void returnToArchiveSearchResults(RecordingWorkspaceViewModel &viewModel);
void returnToRecordingChoices(RecordingWorkspaceViewModel &viewModel);
void returnToRecordingChoicesFromArchiveSearch(RecordingWorkspaceViewModel &viewModel);
