#include "WorkspaceFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(WorkspaceDerivedState, WithNothingListedOrShown)
{
    WorkspaceFixture fixture;
    const auto viewModel = fixture.makeViewModel();

    EXPECT_FALSE(viewModel->isSidebarAvailable());
    EXPECT_FALSE(viewModel->canSwitchWorkspaceSections());
    EXPECT_FALSE(viewModel->canReturnToRecordingChoices());
    EXPECT_FALSE(viewModel->isInTranscriptArchive());
    EXPECT_EQ(viewModel->recordingChoicesStatusText(), QStringLiteral("0 recordings found"));
    EXPECT_EQ(viewModel->recordingForSidebar(), std::nullopt);
    EXPECT_EQ(viewModel->currentSavedTranscriptURL(), std::nullopt);
    EXPECT_TRUE(viewModel->transcriptBlocks().isEmpty());
    EXPECT_TRUE(viewModel->speakerNameEntries().isEmpty());
    EXPECT_TRUE(viewModel->visibleSpeakerNames().isEmpty());
    // The overflow slot of an empty label.
    EXPECT_EQ(viewModel->speakerPaletteSlot(QString()), 5);
    EXPECT_EQ(viewModel->transcriptionProgressText(), QStringLiteral("No recording loaded"));
}

TEST(WorkspaceDerivedState, DetectedSpeakerLabelsKeepEveryNamedBlockOfAtMostSixtyCharacters)
{
    const QString longLabel(61, QLatin1Char('x'));
    const QString body = QStringLiteral("[00:00] Speaker 2\nHi\n\n[00:05] %1\nToo long\n\n[00:09] Speaker 10\nYes\n\n"
                                        "## Notes\nA section\n\n[00:12] Speaker 2\nAgain")
                             .arg(longLabel);
    EXPECT_EQ(RecordingWorkspaceViewModel::detectedSpeakerLabels(body),
              (QStringList{QStringLiteral("Speaker 2"), QStringLiteral("Speaker 10"), QStringLiteral("Notes"),
                           QStringLiteral("Speaker 2")}));
}

} // namespace
