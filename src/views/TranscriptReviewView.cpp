/*
 * Holds the view model by reference, so it must outlive this widget.
 */
#include "TranscriptReviewView.h"

#include "RecordingWorkspaceViewModel.h"

TranscriptReviewView::TranscriptReviewView(RecordingWorkspaceViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
}
