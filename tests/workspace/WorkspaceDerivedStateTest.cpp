#include "RecordingImporting.h"
#include "RecordingListTest.h"
#include "ShownTranscriptTestAccess.h"
#include "TranscriptBuilders.h"
#include "WorkspaceFixture.h"
#include "models/SpeakerPaletteAssignments.h"
#include "workspace/RecordingsController.h"
#include "workspace/SampleArchiveController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/TranscriptionController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <gtest/gtest.h>

namespace {

TEST(WorkspaceDerivedState, WithNothingListedOrShown)
{
    WorkspaceFixture fixture;
    const auto viewModel = fixture.makeViewModel();

    EXPECT_FALSE(viewModel->navigation().isSidebarAvailable());
    EXPECT_FALSE(viewModel->navigation().canSwitchWorkspaceSections());
    EXPECT_FALSE(viewModel->navigation().canReturnToRecordingChoices());
    EXPECT_FALSE(viewModel->navigation().isInTranscriptArchive());
    EXPECT_EQ(viewModel->recordings().recordingChoicesStatusText(), QStringLiteral("0 recordings found"));
    EXPECT_EQ(viewModel->navigation().recordingForSidebar(), std::nullopt);
    EXPECT_EQ(viewModel->recordings().currentSavedTranscriptURL(), std::nullopt);
    EXPECT_TRUE(viewModel->transcriptSession().transcriptBlocks().isEmpty());
    EXPECT_TRUE(viewModel->transcriptSession().speakerNameEntries().isEmpty());
    EXPECT_TRUE(viewModel->transcriptSession().visibleSpeakerNames().isEmpty());
    // The overflow slot of an empty label.
    EXPECT_EQ(viewModel->transcriptSession().speakerPaletteSlot(QString()), 5);
    EXPECT_EQ(viewModel->transcription().transcriptionProgressText(), QStringLiteral("No recording loaded"));
}

// Only a language the tool found by itself is shown as detected; one the user chose is only repeated by it.
TEST(WorkspaceDerivedState, TheDetectedLanguageIsShownOnlyWhereItWasDetected)
{
    WorkspaceFixture fixture;
    const auto viewModel = fixture.makeViewModel();
    const struct {
        TranscriptionLanguage requested;
        const char *reported;
        std::optional<QString> shown;
    } cases[] = {
        {TranscriptionLanguage::autoDetect, "EN", QStringLiteral("Detected: English")},
        {TranscriptionLanguage::autoDetect, "zh", QStringLiteral("Detected: Chinese")},
        {TranscriptionLanguage::autoDetect, "fr", QStringLiteral("Detected: fr")},
        {TranscriptionLanguage::english, "en", std::nullopt},
        {TranscriptionLanguage::chinese, "zh", std::nullopt},
    };
    for (const auto &[requested, reported, shown] : cases) {
        TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/Weekly"), QStringLiteral("Weekly"));
        transcript.transcriptionMetadata = TranscriptMetadata{.requestedLanguage = requested,
                                                              .detectedLanguage = QString::fromLatin1(reported),
                                                              .transcriptionTask = QStringLiteral("transcribe"),
                                                              .model = WhisperModel::multilingualQuality};
        ShownTranscriptTestAccess::show(*viewModel, std::nullopt, transcript);
        EXPECT_EQ(viewModel->transcription().detectedTranscriptionLanguageText(), shown) << reported;
    }
}

TEST(WorkspaceDerivedState, DetectedSpeakerLabelsKeepEveryNamedBlockOfAtMostSixtyCharacters)
{
    const QString longLabel(61, QLatin1Char('x'));
    const QString body = QStringLiteral("[00:00] Speaker 2\nHi\n\n[00:05] %1\nToo long\n\n[00:09] Speaker 10\nYes\n\n"
                                        "## Notes\nA section\n\n[00:12] Speaker 2\nAgain")
                             .arg(longLabel);
    EXPECT_EQ(TranscriptSessionController::detectedSpeakerLabels(body),
              (QStringList{QStringLiteral("Speaker 2"), QStringLiteral("Speaker 10"), QStringLiteral("Notes"),
                           QStringLiteral("Speaker 2")}));
}

} // namespace

namespace {

class WorkspaceDerivedListTest : public RecordingListTest {};

TEST_F(WorkspaceDerivedListTest, TheListSummaryCountsRecordingsBesideTheIncludedSample)
{
    openSampleArchiveAndWait(*viewModel);
    ASSERT_TRUE(viewModel->recordings().hasIncludedSampleRecording());
    EXPECT_TRUE(viewModel->recordings().userRecordingChoices().isEmpty());
    EXPECT_EQ(viewModel->recordings().recordingChoicesStatusText(), QStringLiteral("Included sample ready"));

    folders.meeting(QStringLiteral("Inbox/Standup"), at(9));
    importAndWait(folders.path(QStringLiteral("Inbox/Standup")));
    EXPECT_EQ(viewModel->recordings().recordingChoicesStatusText(), QStringLiteral("1 recording and included sample"));
    EXPECT_TRUE(viewModel->navigation().isSidebarAvailable());

    folders.meeting(QStringLiteral("Team/Retro"), at(10));
    folders.meeting(QStringLiteral("Team/Planning"), at(11));
    importAndWait(folders.path(QStringLiteral("Team")));
    EXPECT_EQ(viewModel->recordings().recordingChoicesStatusText(), QStringLiteral("3 recordings and included sample"));

    viewModel->sampleArchive().removeSampleArchive();
    EXPECT_EQ(viewModel->recordings().recordingChoicesStatusText(), QStringLiteral("3 recordings found"));
}

TEST_F(WorkspaceDerivedListTest, TheOpenTranscriptsSpeakersSortNaturallyAndShowTheirDisplayNames)
{
    openSampleArchiveAndWait(*viewModel);
    ASSERT_TRUE(viewModel->shownTranscript().transcript());
    TranscriptDocument transcript = *viewModel->shownTranscript().transcript();
    transcript.body = QStringLiteral("[00:00] Alice\nHello\n\n[00:04] Speaker 10\nYes\n\n[00:08] Speaker 2\nNo");
    transcript.speakerNames = {{QStringLiteral("Speaker 1"), QStringLiteral("Alice")}};
    transcript.speakerPaletteSlots = {{QStringLiteral("Speaker 1"), 3}};
    ShownTranscriptTestAccess::show(*viewModel, std::nullopt, transcript);

    const QList<TranscriptSessionController::SpeakerNameEntry> expected{
        {QStringLiteral("Speaker 1"), QStringLiteral("Alice")},
        {QStringLiteral("Speaker 2"), QStringLiteral("Speaker 2")},
        {QStringLiteral("Speaker 10"), QStringLiteral("Speaker 10")},
    };
    EXPECT_EQ(viewModel->transcriptSession().speakerNameEntries(), expected);
    EXPECT_EQ(viewModel->transcriptSession().visibleSpeakerNames(),
              (QStringList{QStringLiteral("Alice"), QStringLiteral("Speaker 2"), QStringLiteral("Speaker 10")}));
    // A display name finds its label's slot; a label without a stored slot its overflow slot.
    EXPECT_EQ(viewModel->transcriptSession().speakerPaletteSlot(QStringLiteral("Alice")), 3);
    EXPECT_EQ(viewModel->transcriptSession().speakerPaletteSlot(QStringLiteral("Speaker 10")),
              SpeakerPaletteAssignments::stableOverflowSlot(QStringLiteral("Speaker 10")));
}

} // namespace
