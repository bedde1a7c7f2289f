/*
 * A plain widget that holds the view model by reference, without owning it.
 */
#include "SourceArtifactsView.h"

#include "RecordingWorkspaceViewModel.h"

SourceArtifactsView::SourceArtifactsView(RecordingWorkspaceViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
}
