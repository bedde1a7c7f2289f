#include "SavedTranscriptSearchView.h"

#include "RecordingWorkspaceViewModel.h"

SavedTranscriptSearchView::SavedTranscriptSearchView(RecordingWorkspaceViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
}
