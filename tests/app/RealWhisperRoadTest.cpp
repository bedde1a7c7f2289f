#include "ArchiveSearchReading.h"
#include "EndToEndApplication.h"
#include "EventLoopWaiting.h"
#include "RecordingImporting.h"
#include "RecordingsReading.h"
#include "ShownTranscriptReading.h"
#include "StatusLineReading.h"
#include "WindowDriving.h"
#include "workspace/RecordingWorkspaceViewModel.h"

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
    importFolderInBackground(viewModel, e2e.folders.path(QStringLiteral("Meetings")));
    // The only meeting of a folder opens at once.
    ASSERT_TRUE(waitUntil([&] {
        return openedRecording(viewModel)
            && openedRecording(viewModel)->folderName == QStringLiteral("Design Review");
    }));

    ASSERT_TRUE(clickButton(QStringLiteral("Transcribe")));
    ASSERT_TRUE(e2e.waitForTranscriptOf(QStringLiteral("Design Review"), 120000))
        << statusText(viewModel).toStdString();
    // A weightless model hears no words: an empty transcript, saved as any other, and said to be empty.
    EXPECT_EQ(statusText(viewModel), QStringLiteral("No speech found; an empty transcript was saved locally"));
    EXPECT_EQ(errorMessage(viewModel), std::nullopt);
    ASSERT_TRUE(shownTranscript(viewModel));
    EXPECT_EQ(shownTranscript(viewModel)->body, QString());
    ASSERT_TRUE(openedRecording(viewModel));
    EXPECT_EQ(recordingStatuses(viewModel).value(openedRecording(viewModel)->recordingID()),
              RecordingStatus::transcriptSaved);
    EXPECT_TRUE(waitUntil([&] { return savedTranscriptCount(viewModel) == 1; }));
}
