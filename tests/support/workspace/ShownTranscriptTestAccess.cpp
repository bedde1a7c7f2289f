/*
 * Puts a recording and a transcript straight into the controllers, without opening anything from
 * disk. The public overloads pick the controllers out of what the test holds, and the private ones
 * set the state, with or without the navigation.
 */
#include "ShownTranscriptTestAccess.h"

#include "SessionControllers.h"
#include "workspace/ArchiveScreen.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/WorkspaceControllersOnDemand.h"
#include "workspace/WorkspaceNavigationController.h"

void ShownTranscriptTestAccess::show(RecordingWorkspaceViewModel &viewModel, std::optional<MeetingRecording> recording,
                                     std::optional<TranscriptDocument> transcript)
{
    show(viewModel.recordings(), viewModel.shownTranscript(), viewModel.navigation(), std::move(recording),
         std::move(transcript));
}

void ShownTranscriptTestAccess::show(WorkspaceControllersOnDemand &controllers,
                                     std::optional<MeetingRecording> recording,
                                     std::optional<TranscriptDocument> transcript)
{
    show(controllers.recordings(), controllers.shownTranscript(), controllers.navigation(), std::move(recording),
         std::move(transcript));
}

// Goes straight to the overload without navigation, so these controllers are not asked for one.
void ShownTranscriptTestAccess::show(SessionControllers &controllers, std::optional<MeetingRecording> recording,
                                     std::optional<TranscriptDocument> transcript)
{
    show(controllers.recordings(), controllers.shownTranscript(), std::move(recording), std::move(transcript));
}

void ShownTranscriptTestAccess::show(RecordingsController &recordings, ShownTranscriptController &shown,
                                     WorkspaceNavigationController &navigation,
                                     std::optional<MeetingRecording> recording,
                                     std::optional<TranscriptDocument> transcript)
{
    // Worked out before both optionals are moved from. Only a transcript without a recording
    // counts as opened from the archive; a recording with a transcript, or neither of them, gives
    // ArchiveScreen::none.
    const bool isArchiveTranscript = !recording && transcript;
    show(recordings, shown, std::move(recording), std::move(transcript));
    navigation.setArchiveScreen(isArchiveTranscript ? ArchiveScreen::openedFromSearch : ArchiveScreen::none);
}

void ShownTranscriptTestAccess::show(RecordingsController &recordings, ShownTranscriptController &shown,
                                     std::optional<MeetingRecording> recording,
                                     std::optional<TranscriptDocument> transcript)
{
    // Either value may be empty, which replaces what was set before.
    recordings.setRecording(std::move(recording));
    shown.setTranscript(std::move(transcript));
    // Block IDs selected in the former transcript would otherwise carry over to the new one, so
    // the selection is cleared last.
    shown.clearTranscriptBlockSelection();
}
