#include "views/archive/ArchiveSurfacePicker.h"

#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QPointer>

namespace {

enum Surface { search, health };

} // namespace

ArchiveSurfacePicker::ArchiveSurfacePicker(RecordingWorkspaceViewModel &viewModel, QWidget *parent)
    : SegmentedPicker(QStringLiteral("Transcript archive surface"),
                      {{QStringLiteral("Search"), QStringLiteral("magnifyingglass")},
                       {QStringLiteral("Health"), QStringLiteral("heart.text.square")}},
                      parent)
    , m_viewModel(viewModel)
{
    setMaximumWidth(320);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &SegmentedPicker::segmentChosen, this, &ArchiveSurfacePicker::choose);
    connect(&m_viewModel.navigation(), &WorkspaceNavigationController::archiveScreenChanged, this,
            &ArchiveSurfacePicker::showSurface);
    showSurface();
}

void ArchiveSurfacePicker::choose(int surface)
{
    // The picker may be gone once the surface has switched: the frame shows the other screen.
    const QPointer<ArchiveSurfacePicker> self(this);
    if (surface == health)
        m_viewModel.navigation().showArchiveHealth();
    else
        m_viewModel.navigation().showArchiveSearch();
    // The segment shows the surface the view model went to.
    if (self)
        showSurface();
}

void ArchiveSurfacePicker::showSurface()
{
    setSelectedIndex(m_viewModel.navigation().isViewingArchiveHealth() ? health : search);
}
