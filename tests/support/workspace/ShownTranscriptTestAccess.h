#pragma once

#include "models/MeetingRecording.h"
#include "models/TranscriptDocument.h"

#include <optional>

class WorkspaceControllersOnDemand;
class RecordingWorkspaceViewModel;
class RecordingsController;
class SessionControllers;
class ShownTranscriptController;
class WorkspaceNavigationController;

// Shows a transcript the way opening a recording or an archive search result leaves the workspace, for tests
// of the operations on the shown transcript: the recording (none for a transcript from the archive) and the
// transcript, with the archive screens left and no block selected.
class ShownTranscriptTestAccess {
public:
    static void show(RecordingWorkspaceViewModel &viewModel, std::optional<MeetingRecording> recording,
                     std::optional<TranscriptDocument> transcript);
    static void show(WorkspaceControllersOnDemand &controllers, std::optional<MeetingRecording> recording,
                     std::optional<TranscriptDocument> transcript);
    // With no navigation, no archive screen is left.
    static void show(SessionControllers &controllers, std::optional<MeetingRecording> recording,
                     std::optional<TranscriptDocument> transcript);

private:
    static void show(RecordingsController &recordings, ShownTranscriptController &shown,
                     WorkspaceNavigationController &navigation, std::optional<MeetingRecording> recording,
                     std::optional<TranscriptDocument> transcript);
    static void show(RecordingsController &recordings, ShownTranscriptController &shown,
                     std::optional<MeetingRecording> recording, std::optional<TranscriptDocument> transcript);
};
