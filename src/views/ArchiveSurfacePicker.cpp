#include "ArchiveSurfacePicker.h"

#include "RecordingWorkspaceViewModel.h"

ArchiveSurfacePicker::ArchiveSurfacePicker(RecordingWorkspaceViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
}
