#include "ShownTranscriptTestAccess.h"

#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/WorkspaceNavigationController.h"

void ShownTranscriptTestAccess::show(RecordingWorkspaceViewModel &viewModel, std::optional<MeetingRecording> recording,
                                     std::optional<TranscriptDocument> transcript)
{
    const bool isArchiveTranscript = !recording && transcript;
    viewModel.recordings().setRecording(std::move(recording));
    viewModel.shownTranscript().setTranscript(std::move(transcript));
    viewModel.shownTranscript().clearTranscriptBlockSelection();
    viewModel.navigation().setArchiveScreen(isArchiveTranscript ? ArchiveScreen::openedFromSearch
                                                                : ArchiveScreen::none);
}
