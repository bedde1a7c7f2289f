/*
 * Answers questions about the workspace from the state the controllers and the store hold at the
 * moment of the call. Nothing is cached or changed here, so an answer can differ after the next
 * change of recording, transcript or screen.
 */
#include "workspace/RecordingWorkspaceViewModel.h"

#include "workspace/CountedNoun.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptionController.h"

bool RecordingWorkspaceViewModel::isSidebarAvailable() const
{
    return m_recordings->recording().has_value() || !m_recordings->recordingChoices().isEmpty();
}

bool RecordingWorkspaceViewModel::isInTranscriptArchive() const
{
    return archiveScreen() != ArchiveScreen::none;
}

bool RecordingWorkspaceViewModel::canSwitchWorkspaceSections() const
{
    return !m_recordings->recordingChoices().isEmpty() && !m_transcription->isRunning();
}

bool RecordingWorkspaceViewModel::canReturnToRecordingChoices() const
{
    return m_recordings->recording().has_value() && canSwitchWorkspaceSections();
}

std::optional<MeetingRecording> RecordingWorkspaceViewModel::currentTranscriptRecording() const
{
    const std::optional<TranscriptDocument> &transcript = m_shownTranscript->transcript();
    if (!transcript)
        return std::nullopt;
    // Matched by folder against the listed recordings, so a transcript whose recording is not
    // listed may yield nothing.
    return m_recordings->listedRecordingInFolder(transcript->recordingFolderPath);
}

// An open recording wins. Opening an archive result clears it, so the recording is then looked up
// through the shown transcript.
std::optional<MeetingRecording> RecordingWorkspaceViewModel::recordingForSidebar() const
{
    if (m_recordings->recording())
        return m_recordings->recording();
    if (isViewingArchiveSearchResult())
        return currentTranscriptRecording();
    return std::nullopt;
}

std::optional<QString> RecordingWorkspaceViewModel::currentSavedTranscriptURL() const
{
    if (!m_recordings->recording())
        return std::nullopt;
    const Result<std::optional<QString>> url = m_recordings->isIncludedSample(*m_recordings->recording())
        ? m_store.savedSampleTranscriptURL()
        : m_store.savedTranscriptURL(*m_recordings->recording());
    // A failed lookup and a missing file both become nullopt, so callers cannot tell them apart.
    return url ? *url : std::nullopt;
}
