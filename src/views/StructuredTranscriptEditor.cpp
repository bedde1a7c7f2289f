/*
 * A plain widget that holds references to the view model and the undo stack; it owns neither, and
 * both come from its creator.
 */
#include "StructuredTranscriptEditor.h"

#include "RecordingWorkspaceViewModel.h"

StructuredTranscriptEditor::StructuredTranscriptEditor(RecordingWorkspaceViewModel &viewModel, QUndoStack &undoStack,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_undoStack(undoStack)
{
}
