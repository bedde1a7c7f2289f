#include "EndToEndApplication.h"
#include "EventLoopWaiting.h"
#include "WindowDriving.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptionController.h"

#include <gtest/gtest.h>

// The application as a user runs it, with the whisper-cli this build made as its tool: a meeting is opened,
// transcribed by hand and its transcript saved, the tool's own run in between.

TEST(RealWhisperRoadTest, AMeetingIsTranscribedByTheRealToolAndItsTranscriptSaved)
{
    EndToEndApplication e2e;
    e2e.fixture.useRealWhisper();
    e2e.start();
    e2e.folders.meeting(QStringLiteral("Meetings/Design Review"), QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
    RecordingWorkspaceViewModel &viewModel = e2e.app().viewModel();
    viewModel.recordingImport().importFolderInBackground(e2e.folders.path(QStringLiteral("Meetings")));
    // The only meeting of a folder opens at once.
    ASSERT_TRUE(waitUntil([&] {
        return viewModel.recordings().recording()
            && viewModel.recordings().recording()->folderName == QStringLiteral("Design Review");
    }));

    ASSERT_TRUE(clickButton(QStringLiteral("Transcribe")));
    ASSERT_TRUE(e2e.waitForTranscriptOf(QStringLiteral("Design Review"), 120000))
        << viewModel.statusAlerts().statusText().toStdString();
    // The run ends once its saved transcript is recorded, a moment after the file is written.
    ASSERT_TRUE(waitUntil([&] { return !viewModel.transcription().isTranscribing(); }));
    // A weightless model hears no words: an empty transcript, saved as any other, and said to be empty.
    EXPECT_EQ(viewModel.statusAlerts().statusText(),
              QStringLiteral("No speech found; an empty transcript was saved locally"));
    EXPECT_EQ(viewModel.statusAlerts().errorMessage(), std::nullopt);
    ASSERT_TRUE(viewModel.shownTranscript().transcript());
    EXPECT_EQ(viewModel.shownTranscript().transcript()->body, QString());
    ASSERT_TRUE(viewModel.recordings().recording());
    EXPECT_EQ(viewModel.recordings().recordingStatuses().value(viewModel.recordings().recording()->recordingID()),
              RecordingStatus::transcriptSaved);
    EXPECT_TRUE(waitUntil([&] { return viewModel.archiveSearch().savedTranscriptCount() == 1; }));
}
