#include "views/archive/ArchiveSurfacePicker.h"

#include "workspace/WorkspaceNavigationController.h"

#include <QPointer>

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
    // The picker may be gone once the surface has switched: the frame shows the other screen.
    const QPointer<ArchiveSurfacePicker> self(this);
    if (surface == health)
        m_navigation.showArchiveHealth();
    else
        m_navigation.showArchiveSearch();
    // The segment shows the surface the view model went to.
    if (self)
        showSurface();
}

void ArchiveSurfacePicker::showSurface()
{
    setSelectedIndex(m_navigation.isViewingArchiveHealth() ? health : search);
}
