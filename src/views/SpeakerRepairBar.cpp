/*
 * A plain widget that holds the view model and the undo stack by reference, without owning either.
 */
#include "SpeakerRepairBar.h"

#include "RecordingWorkspaceViewModel.h"

SpeakerRepairBar::SpeakerRepairBar(RecordingWorkspaceViewModel &viewModel, QUndoStack &undoStack, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_undoStack(undoStack)
{
}
