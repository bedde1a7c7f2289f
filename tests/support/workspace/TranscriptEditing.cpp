/*
 * Forwards each call to the transcript session controller of the given view model and hands back
 * that controller's answer. Nothing is kept, checked or waited for here: block IDs, labels, ranges
 * and undo stacks go through as the test gave them, so a failure seen through these functions
 * comes from the controller.
 */
#include "TranscriptEditing.h"

#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/TranscriptSessionController.h"

// The list is the caller's own, so a test can hold it across an edit and compare the turns before
// and after.
QList<TranscriptBlock> transcriptBlocks(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.transcriptSession().transcriptBlocks();
}

QStringList visibleSpeakerNames(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.transcriptSession().visibleSpeakerNames();
}

int speakerPaletteSlot(const RecordingWorkspaceViewModel &viewModel, const QString &speakerName)
{
    return viewModel.transcriptSession().speakerPaletteSlot(speakerName);
}

// Without an undo stack from the test, the header's default passes null on to the controller.
void updateTranscriptBlock(RecordingWorkspaceViewModel &viewModel, int blockID, const QString &text,
                           QUndoStack *undoManager)
{
    viewModel.transcriptSession().updateTranscriptBlock(blockID, text, undoManager);
}

void updateTranscriptBody(RecordingWorkspaceViewModel &viewModel, const QString &body)
{
    viewModel.transcriptSession().updateTranscriptBody(body);
}

void finishTypedTextSaving(RecordingWorkspaceViewModel &viewModel)
{
    viewModel.transcriptSession().finishTypedTextSaving();
}

// An empty range is passed on as it is; the result is the controller's own word on the split.
bool splitTranscriptTurn(RecordingWorkspaceViewModel &viewModel, int blockID,
                         const std::optional<TextRange> &selectedRange, QUndoStack *undoManager)
{
    return viewModel.transcriptSession().splitTranscriptTurn(blockID, selectedRange, undoManager);
}

void updateSpeakerName(RecordingWorkspaceViewModel &viewModel, const QString &canonicalName,
                       const QString &displayName)
{
    viewModel.transcriptSession().updateSpeakerName(canonicalName, displayName);
}

void reassignSelectedTranscriptBlocks(RecordingWorkspaceViewModel &viewModel, const QString &label,
                                      QUndoStack *undoManager)
{
    viewModel.transcriptSession().reassignSelectedTranscriptBlocks(label, undoManager);
}

void mergeSpeaker(RecordingWorkspaceViewModel &viewModel, const QString &sourceLabel, const QString &targetLabel,
                  QUndoStack *undoManager)
{
    viewModel.transcriptSession().mergeSpeaker(sourceLabel, targetLabel, undoManager);
}
