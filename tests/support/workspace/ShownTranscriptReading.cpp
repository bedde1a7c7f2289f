/*
 * Forwards reads and block selection to the shown transcript controller of the view model.
 */
#include "ShownTranscriptReading.h"

#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/ShownTranscriptController.h"

// The controller's getter must return a reference as well, or this one would dangle.
const std::optional<TranscriptDocument> &shownTranscript(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.shownTranscript().transcript();
}

bool isSampleTranscript(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.shownTranscript().isSampleTranscript();
}

// A live reference, not a snapshot: copy the set to compare it before and after a toggle.
const QSet<int> &selectedTranscriptBlockIDs(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.shownTranscript().selectedTranscriptBlockIDs();
}

void toggleTranscriptBlockSelection(RecordingWorkspaceViewModel &viewModel, int blockID)
{
    viewModel.shownTranscript().toggleTranscriptBlockSelection(blockID);
}

void clearTranscriptBlockSelection(RecordingWorkspaceViewModel &viewModel)
{
    viewModel.shownTranscript().clearTranscriptBlockSelection();
}
