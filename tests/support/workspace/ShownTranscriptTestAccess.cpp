#include "ShownTranscriptTestAccess.h"

#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"

void ShownTranscriptTestAccess::show(RecordingWorkspaceViewModel &viewModel, std::optional<MeetingRecording> recording,
                                     std::optional<TranscriptDocument> transcript)
{
    const bool isArchiveTranscript = !recording && transcript;
    viewModel.m_recordings->setRecording(std::move(recording));
    viewModel.m_shownTranscript->setTranscript(std::move(transcript));
    viewModel.m_shownTranscript->clearTranscriptBlockSelection();
    viewModel.m_archiveScreen.set(isArchiveTranscript ? ArchiveScreen::openedFromSearch : ArchiveScreen::none);
}
