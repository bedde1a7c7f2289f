#include "views/archive/ArchiveSurfacePicker.h"

#include "workspace/WorkspaceNavigationController.h"

namespace {

enum Surface { search, health };

} // namespace

ArchiveSurfacePicker::ArchiveSurfacePicker(WorkspaceNavigationController &navigation, QWidget *parent)
    : SegmentedPicker(QStringLiteral("Transcript archive surface"),
                      {{QStringLiteral("Search"), QStringLiteral("magnifyingglass")},
                       {QStringLiteral("Health"), QStringLiteral("heart.text.square")}},
                      parent)
    , m_navigation(navigation)
{
    setMaximumWidth(320);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &SegmentedPicker::segmentChosen, this, &ArchiveSurfacePicker::choose);
    connect(&m_navigation, &WorkspaceNavigationController::archiveScreenChanged, this,
            &ArchiveSurfacePicker::showSurface);
    showSurface();
}

void ArchiveSurfacePicker::choose(int surface)
{
    // The segment follows the navigation's change of screen, and stays where it was when the navigation refuses
    // or only asks the user first.
    if (surface == health)
        m_navigation.showArchiveHealth();
    else
        m_navigation.showArchiveSearch();
}

void ArchiveSurfacePicker::showSurface()
{
    setSelectedIndex(m_navigation.isViewingArchiveHealth() ? health : search);
}
