/*
 * Keeps a reference to the view model, which must outlive the widget.
 */
#include "ArchiveHealthView.h"

#include "RecordingWorkspaceViewModel.h"

ArchiveHealthView::ArchiveHealthView(RecordingWorkspaceViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
}
