/*
 * Stores the view model and the undo stack by reference, so both must outlive this widget, which
 * owns neither of them.
 */
#include "TranscriptDetailsView.h"

#include "RecordingWorkspaceViewModel.h"

TranscriptDetailsView::TranscriptDetailsView(RecordingWorkspaceViewModel &viewModel, QUndoStack &undoStack,
                                             QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_undoStack(undoStack)
{
}

void TranscriptDetailsView::clearMergeChoice()
{
}

void TranscriptDetailsView::collapseMergeSection()
{
}
