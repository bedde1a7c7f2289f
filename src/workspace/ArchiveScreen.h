#pragma once

// Which of the archive's screens the window shows in place of the recording list and the open recording. A
// transcript opened from one of the archive's lists remembers the list, so that "Back" returns to it.
enum class ArchiveScreen {
    none,
    search,
    health,
    openedFromSearch,
    openedFromHealth,
};
