/*
 * Keeps only a reference to the view model, which must outlive it.
 */
#include "TranscriptToolbar.h"

#include "RecordingWorkspaceViewModel.h"

TranscriptToolbar::TranscriptToolbar(RecordingWorkspaceViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
}
