#pragma once

#include "views/widgets/SegmentedPicker.h"

class WorkspaceNavigationController;

// The switch between the archive's two surfaces, search and health. It mirrors the view model's flag and asks
// the view model to switch; when edits of the shown transcript could not be written and the user stays with
// them, the view model refuses, and the switch shows the surface that stayed.
class ArchiveSurfacePicker final : public SegmentedPicker {
    Q_OBJECT

public:
    explicit ArchiveSurfacePicker(WorkspaceNavigationController &navigation, QWidget *parent = nullptr);

private:
    void choose(int surface);
    void showSurface();

    WorkspaceNavigationController &m_navigation;
};
