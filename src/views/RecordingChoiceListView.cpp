/*
 * A plain widget that holds the view model by reference, without owning it.
 */
#include "RecordingChoiceListView.h"

#include "RecordingWorkspaceViewModel.h"

RecordingChoiceListView::RecordingChoiceListView(RecordingWorkspaceViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
}
