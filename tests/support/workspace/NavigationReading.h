#pragma once

class WorkspaceNavigationController;
struct ArchiveHealthItem;

// Opens the health record as a click on its card does, and waits until its transcript, read on a worker, is shown
// or refused.
void openArchiveHealthItem(WorkspaceNavigationController &navigation, const ArchiveHealthItem &item);
