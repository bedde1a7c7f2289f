/*
 * Checks values that the controllers work out from what is listed or shown, such as summary texts,
 * the detected language and the speakers of a transcript. The plain tests build bare controllers
 * and hand them a transcript through the test access, so no file has to be opened first. The list
 * tests go through real imports and the included sample instead. In both, a test changes the
 * underlying state and then reads the derived value again from the same workspace.
 */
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
#include "workspace/WorkspaceControllers.h"
#include "workspace/TranscriptionController.h"
#include "workspace/WorkspaceControllers.h"
#include "workspace/WorkspaceNavigationController.h"

#include <gtest/gtest.h>

namespace {

TEST(WorkspaceDerivedState, WithNothingListedOrShown)
{
    WorkspaceFixture fixture;
    const auto workspace = fixture.makeControllers();

    EXPECT_FALSE(workspace->navigation().isSidebarAvailable());
    EXPECT_FALSE(workspace->navigation().canSwitchWorkspaceSections());
    EXPECT_FALSE(workspace->navigation().canReturnToRecordingChoices());
    EXPECT_FALSE(workspace->navigation().isInTranscriptArchive());
    EXPECT_EQ(workspace->recordings().recordingChoicesStatusText(), QStringLiteral("0 recordings found"));
    EXPECT_EQ(workspace->navigation().recordingForSidebar(), std::nullopt);
    EXPECT_EQ(workspace->recordings().currentSavedTranscriptURL(), std::nullopt);
    EXPECT_TRUE(workspace->transcriptSession().transcriptBlocks().isEmpty());
    EXPECT_TRUE(workspace->transcriptSession().speakerNameEntries().isEmpty());
    EXPECT_TRUE(workspace->transcriptSession().visibleSpeakerNames().isEmpty());
    // The overflow slot of an empty label.
    EXPECT_EQ(workspace->transcriptSession().speakerPaletteSlot(QString()), 5);
    EXPECT_EQ(workspace->transcription().transcriptionProgressText(), QStringLiteral("No recording loaded"));
}

// Only a language the tool found by itself is shown as detected; one the user chose is only repeated by it.
TEST(WorkspaceDerivedState, TheDetectedLanguageIsShownOnlyWhereItWasDetected)
{
    WorkspaceFixture fixture;
    const auto workspace = fixture.makeControllers();
    // The reported code is matched without regard to case, so "EN" gives English, and a code
    // without a known name, like "fr", is shown as it stands. In the last two rows the reported
    // language equals the requested one and nothing is shown.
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
        // All rows share one workspace, so each transcript replaces the one before. The rows that
        // expect nothing come after rows with a text, which shows that an earlier text does not
        // linger.
        ShownTranscriptTestAccess::show(*workspace, std::nullopt, transcript);
        EXPECT_EQ(workspace->transcription().detectedTranscriptionLanguageText(), shown) << reported;
    }
}

TEST(WorkspaceDerivedState, DetectedSpeakerLabelsKeepEveryNamedBlockOfAtMostSixtyCharacters)
{
    // One character over the limit of sixty, so this label has to be dropped.
    const QString longLabel(61, QLatin1Char('x'));
    // Five blocks have a name. The long one is left out and four remain, in the order of the body:
    // "## Notes" counts like a speaker line, and Speaker 2 is listed twice because repeats are
    // kept.
    const QString body = QStringLiteral("[00:00] Speaker 2\nHi\n\n[00:05] %1\nToo long\n\n[00:09] Speaker 10\nYes\n\n"
                                        "## Notes\nA section\n\n[00:12] Speaker 2\nAgain")
                             .arg(longLabel);
    EXPECT_EQ(TranscriptSessionController::detectedSpeakerLabels(body),
              (QStringList{QStringLiteral("Speaker 2"), QStringLiteral("Speaker 10"), QStringLiteral("Notes"),
                           QStringLiteral("Speaker 2")}));
}

} // namespace

namespace {

// Adds nothing to its base; it gives these tests a suite name of their own.
class WorkspaceDerivedListTest : public RecordingListTest {};

TEST_F(WorkspaceDerivedListTest, TheListSummaryCountsRecordingsBesideTheIncludedSample)
{
    openSampleArchiveAndWait(*workspace);
    ASSERT_TRUE(workspace->recordings().hasIncludedSampleRecording());
    // The sample is in the list but is not one of the user's recordings, so it has a wording of
    // its own and is not counted.
    EXPECT_TRUE(workspace->recordings().userRecordingChoices().isEmpty());
    EXPECT_EQ(workspace->recordings().recordingChoicesStatusText(), QStringLiteral("Included sample ready"));

    folders.meeting(QStringLiteral("Inbox/Standup"), at(9));
    importAndWait(folders.path(QStringLiteral("Inbox/Standup")));
    EXPECT_EQ(workspace->recordings().recordingChoicesStatusText(), QStringLiteral("1 recording and included sample"));
    EXPECT_TRUE(workspace->navigation().isSidebarAvailable());

    // The earlier import stays in the list, so the one meeting from Inbox and these two give 3.
    folders.meeting(QStringLiteral("Team/Retro"), at(10));
    folders.meeting(QStringLiteral("Team/Planning"), at(11));
    importAndWait(folders.path(QStringLiteral("Team")));
    EXPECT_EQ(workspace->recordings().recordingChoicesStatusText(), QStringLiteral("3 recordings and included sample"));

    removeSampleArchiveAndWait(*workspace);
    // The number is still 3 once the sample is gone, so the sample was not part of it; only the
    // wording changes.
    EXPECT_EQ(workspace->recordings().recordingChoicesStatusText(), QStringLiteral("3 recordings found"));
}

TEST_F(WorkspaceDerivedListTest, TheOpenTranscriptsSpeakersSortNaturallyAndShowTheirDisplayNames)
{
    // The sample supplies a complete transcript, which is copied and changed below.
    openSampleArchiveAndWait(*workspace);
    ASSERT_TRUE(workspace->shownTranscript().transcript());
    TranscriptDocument transcript = *workspace->shownTranscript().transcript();
    // The body holds the display name Alice, not the label Speaker 1, so the label has to be found
    // back through speakerNames. The speakers stand in the order Alice, 10, 2, which differs from
    // the expected order.
    transcript.body = QStringLiteral("[00:00] Alice\nHello\n\n[00:04] Speaker 10\nYes\n\n[00:08] Speaker 2\nNo");
    transcript.speakerNames = {{QStringLiteral("Speaker 1"), QStringLiteral("Alice")}};
    transcript.speakerPaletteSlots = {{QStringLiteral("Speaker 1"), 3}};
    ShownTranscriptTestAccess::show(*workspace, std::nullopt, transcript);

    // Entries sort by label, with numbers compared as numbers: 1, 2, 10. Plain text order would
    // put Speaker 10 before Speaker 2. A speaker without a given name uses the label as display
    // name.
    const QList<TranscriptSessionController::SpeakerNameEntry> expected{
        {QStringLiteral("Speaker 1"), QStringLiteral("Alice")},
        {QStringLiteral("Speaker 2"), QStringLiteral("Speaker 2")},
        {QStringLiteral("Speaker 10"), QStringLiteral("Speaker 10")},
    };
    EXPECT_EQ(workspace->transcriptSession().speakerNameEntries(), expected);
    EXPECT_EQ(workspace->transcriptSession().visibleSpeakerNames(),
              (QStringList{QStringLiteral("Alice"), QStringLiteral("Speaker 2"), QStringLiteral("Speaker 10")}));
    // A display name finds its label's slot; a label without a stored slot its overflow slot.
    EXPECT_EQ(workspace->transcriptSession().speakerPaletteSlot(QStringLiteral("Alice")), 3);
    EXPECT_EQ(workspace->transcriptSession().speakerPaletteSlot(QStringLiteral("Speaker 10")),
              SpeakerPaletteAssignments::stableOverflowSlot(QStringLiteral("Speaker 10")));
}

} // namespace
