/*
 * Keeps a reference to the view model, which must outlive the widget.
 */
#include "EmptyRecordingView.h"

#include "RecordingWorkspaceViewModel.h"

EmptyRecordingView::EmptyRecordingView(RecordingWorkspaceViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
}
