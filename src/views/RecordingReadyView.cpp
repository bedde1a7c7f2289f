/*
 * A plain widget that holds the view model by reference, without owning it.
 */
#include "RecordingReadyView.h"

#include "RecordingWorkspaceViewModel.h"

RecordingReadyView::RecordingReadyView(RecordingWorkspaceViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
}
