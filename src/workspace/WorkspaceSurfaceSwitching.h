#pragma once

enum class ArchiveScreen;

// Which surfaces the window shows, as a feature that opens a recording or changes the recording list switches
// them: whether the sidebar shows, and which archive screen stands in place of the recording list.
class WorkspaceSurfaceSwitching {
public:
    virtual void setSidebarVisible(bool visible) = 0;
    virtual ArchiveScreen archiveScreen() const = 0;
    virtual void setArchiveScreen(ArchiveScreen screen) = 0;

    // Defined beside the navigation, the one that switches them, so that this header needs no screen's name.
    bool isInTranscriptArchive() const;

protected:
    ~WorkspaceSurfaceSwitching() = default;
};
