#include "ShownTranscriptTestAccess.h"

#include "workspace/RecordingsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceNavigationController.h"

void ShownTranscriptTestAccess::show(RecordingWorkspaceViewModel &viewModel, std::optional<MeetingRecording> recording,
                                     std::optional<TranscriptDocument> transcript)
{
    const bool isArchiveTranscript = !recording && transcript;
    viewModel.recordings().setRecording(std::move(recording));
    viewModel.transcriptSession().setTranscript(std::move(transcript));
    viewModel.transcriptSession().clearTranscriptBlockSelection();
    viewModel.navigation().setArchiveScreen(isArchiveTranscript ? ArchiveScreen::openedFromSearch
                                                                : ArchiveScreen::none);
}
