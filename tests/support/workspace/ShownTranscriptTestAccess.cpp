#include "ShownTranscriptTestAccess.h"

#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/WorkspaceControllers.h"
#include "workspace/WorkspaceNavigationController.h"

void ShownTranscriptTestAccess::show(RecordingWorkspaceViewModel &viewModel, std::optional<MeetingRecording> recording,
                                     std::optional<TranscriptDocument> transcript)
{
    show(viewModel.recordings(), viewModel.shownTranscript(), viewModel.navigation(), std::move(recording),
         std::move(transcript));
}

void ShownTranscriptTestAccess::show(WorkspaceControllers &controllers, std::optional<MeetingRecording> recording,
                                     std::optional<TranscriptDocument> transcript)
{
    show(controllers.recordings(), controllers.shownTranscript(), controllers.navigation(), std::move(recording),
         std::move(transcript));
}

void ShownTranscriptTestAccess::show(RecordingsController &recordings, ShownTranscriptController &shown,
                                     WorkspaceNavigationController &navigation,
                                     std::optional<MeetingRecording> recording,
                                     std::optional<TranscriptDocument> transcript)
{
    const bool isArchiveTranscript = !recording && transcript;
    recordings.setRecording(std::move(recording));
    shown.setTranscript(std::move(transcript));
    shown.clearTranscriptBlockSelection();
    navigation.setArchiveScreen(isArchiveTranscript ? ArchiveScreen::openedFromSearch : ArchiveScreen::none);
}
