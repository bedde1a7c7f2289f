// The texts of a card of the recording inbox, for each kind of recording, status and index entry.

#include "QStringPrinting.h"
#include "RecordingBuilders.h"
#include "views/inbox/RecordingChoiceRow.h"
#include "views/inbox/RecordingChoiceRowDelegate.h"

#include <gtest/gtest.h>

namespace {

// Checks the words, symbols and geometry of a recording's card as plain values, without painting
// it. The tests build a recording from assets, turn it into a row with RecordingChoiceRow::make,
// directly or through rowOf, and compare details() partly by position, so the order of the lines
// counts as well as their wording. The index entry reaches make as a pointer, with nullptr for a
// recording that has none. The last test hands a row to layoutCard and compares the rectangles it
// returns with one another.
RecordingAsset timed(RecordingAsset asset, std::optional<double> seconds)
{
    // The asset was taken by value, so the caller's own is left as it was.
    asset.durationSeconds = seconds;
    return asset;
}

// Keeps the order of the details but drops their symbols and warning flags, which the tests
// compare separately.
QStringList detailTexts(const RecordingChoiceRow &row)
{
    QStringList texts;
    for (const RecordingChoiceDetail &detail : row.details())
        texts.append(detail.text);
    return texts;
}

// The pointer given to make points into the optional bound to entry. A test that passes a plain
// entry creates a temporary optional, which lives until the end of the full expression, so such
// tests read the row within that same expression. Rows kept in a variable come from calls without
// an entry.
RecordingChoiceRow rowOf(const MeetingRecording &recording, RecordingStatus status = RecordingStatus::notTranscribed,
                         const std::optional<QString> &detail = std::nullopt,
                         const std::optional<RecordingIndexEntry> &entry = std::nullopt)
{
    return RecordingChoiceRow::make({.recording = recording, .status = status, .statusDetail = detail},
                                    entry ? &*entry : nullptr);
}

TEST(RecordingChoiceRow, TheFirstLineSaysWhatWillBeTranscribedAndTheSecondHowManyTextFilesThereAre)
{
    const QString folder = QStringLiteral("/meetings/Weekly");
    struct Case {
        const char *name;
        QList<RecordingAsset> assets;
        // Only the leading lines; the status line that follows them has its own test.
        QStringList expectedLines;
    };
    // The lengths show the rounding: 90 s is 1m 30s, 720 s is 12m 0s with the zero kept, and 3725
    // s (1 h, 2 min, 5 s) loses its seconds once there are hours. With three tracks the missing
    // length of the first leaves the line without a time, although the other two have 60 s each.
    // Transcript, chat and caption files count alike as text files.
    const Case cases[] = {
        {"nothing to transcribe",
         {assetAt(folder + "/notes.txt", RecordingAssetKind::transcript)},
         {"No transcribable media", "1 text file"}},
        {"one participant track",
         {timed(assetAt(folder + "/Audio Record/Ana_1.m4a", RecordingAssetKind::participantAudio), 90)},
         {"1 participant tracks · 1m 30s"}},
        {"tracks whose first has no length",
         {assetAt(folder + "/Audio Record/Ana_1.m4a", RecordingAssetKind::participantAudio),
          timed(assetAt(folder + "/Audio Record/Ben_2.m4a", RecordingAssetKind::participantAudio), 60),
          timed(assetAt(folder + "/Audio Record/Cy_3.m4a", RecordingAssetKind::participantAudio), 60)},
         {"3 participant tracks"}},
        {"a video alone",
         {timed(assetAt(folder + "/call.mp4", RecordingAssetKind::video), 3725)},
         {"Video: call.mp4 · 1h 2m"}},
        {"a mixed audio file and two text files",
         {timed(assetAt(folder + "/meeting.m4a", RecordingAssetKind::audio), 720),
          assetAt(folder + "/chat.txt", RecordingAssetKind::chatText),
          assetAt(folder + "/captions.vtt", RecordingAssetKind::captions)},
         {"meeting.m4a · 12m 0s", "2 text files"}},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const RecordingChoiceRow row = rowOf(recordingIn(folder, testCase.assets));
        // mid() returns fewer items when the row is too short, so a missing line still fails the
        // comparison, while lines after the expected ones are ignored.
        EXPECT_EQ(detailTexts(row).mid(0, testCase.expectedLines.size()), testCase.expectedLines);
        EXPECT_EQ(row.details().first().symbol, QStringLiteral("waveform"));
        EXPECT_EQ(row.location(), folder);
        EXPECT_EQ(row.iconSymbol(), QStringLiteral("waveform"));
    }
}

TEST(RecordingChoiceRow, TheStatusLineShowsADetailOnlyWhenTheRecordingNeedsAttention)
{
    const MeetingRecording recording =
        recordingIn(QStringLiteral("/m/A"), {assetAt(QStringLiteral("/m/A/a.m4a"), RecordingAssetKind::audio)});
    // Also given with two statuses that must leave it out, to show that the status decides and not
    // the mere presence of a detail.
    const std::optional<QString> failed = QStringLiteral("Transcription failed.");
    struct Case {
        RecordingStatus status;
        std::optional<QString> detail;
        const char *text;
        const char *symbol;
    };
    const Case cases[] = {
        {RecordingStatus::new_, std::nullopt, "New", "sparkles"},
        {RecordingStatus::notTranscribed, failed, "Ready to transcribe", "circle"},
        {RecordingStatus::inProgress, std::nullopt, "Transcribing", "clock"},
        {RecordingStatus::transcriptSaved, failed, "Transcript saved", "checkmark.circle.fill"},
        {RecordingStatus::needsAttention, std::nullopt, "Needs attention", "exclamationmark.triangle.fill"},
        {RecordingStatus::needsAttention, failed, "Needs attention: Transcription failed.", "exclamationmark.triangle.fill"},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.text);
        // No index entry is passed, so no discovery line follows and last() is the status line.
        const RecordingChoiceRow row = rowOf(recording, testCase.status, testCase.detail);
        // A recording that needs attention says so in the warning colour.
        EXPECT_EQ(row.details().last(),
                  (RecordingChoiceDetail{QString::fromUtf8(testCase.symbol), QString::fromUtf8(testCase.text),
                                         testCase.status == RecordingStatus::needsAttention}));
    }
}

TEST(RecordingChoiceRow, TheSavedTranscriptAndTheDiscoveryFollowTheStatus)
{
    const MeetingRecording recording =
        recordingIn(QStringLiteral("/m/A"), {assetAt(QStringLiteral("/m/A/a.m4a"), RecordingAssetKind::audio)});
    RecordingIndexEntry entry;
    // 9:41 on the clock of this machine, whatever its time zone.
    entry.discoveredAt = QDateTime(QDate(2025, 3, 4), QTime(9, 41), Qt::LocalTime).toUTC();
    entry.sourceRootPath = QStringLiteral("/home/ana/Zoom Inbox");

    // Calls make directly because rowOf has no parameter for the saved transcript.
    const RecordingChoiceRow row = RecordingChoiceRow::make(
        {
            .recording = recording,
            .isLatest = true,
            .savedTranscriptURL = QStringLiteral("/archive/Transcripts/A-1f2e.json"),
            .status = RecordingStatus::transcriptSaved,
        },
        &entry);
    // The short time format depends on the locale of the machine, so the expected text is made
    // with the same locale instead of being written out.
    const QString time = QLocale().toString(QTime(9, 41), QLocale::ShortFormat);
    // Fixes the order: media, saved transcript, status, discovery. Of the source root only the
    // last folder name appears, here Zoom Inbox.
    EXPECT_EQ(detailTexts(row), (QStringList{QStringLiteral("a.m4a"), QStringLiteral("Saved transcript"),
                                             QStringLiteral("Transcript saved"),
                                             QStringLiteral("Discovered Mar 4, 2025 at ") + time
                                                 + QStringLiteral(" · Zoom Inbox")}));
    EXPECT_EQ(row.details().at(1).symbol, QStringLiteral("doc.text.fill"));
    EXPECT_EQ(row.details().at(3).symbol, QStringLiteral("tray.and.arrow.down"));

    // Without a source root the separator goes along with the folder name.
    entry.sourceRootPath.reset();
    EXPECT_EQ(rowOf(recording, RecordingStatus::new_, std::nullopt, entry).details().last().text,
              QStringLiteral("Discovered Mar 4, 2025 at ") + time);
    // Without a discovery time the whole line is dropped, so the status becomes the last one.
    entry.discoveredAt.reset();
    EXPECT_EQ(rowOf(recording, RecordingStatus::new_, std::nullopt, entry).details().last().text, QStringLiteral("New"));
}

TEST(RecordingChoiceRow, TheIncludedSampleSaysWhereItComesFrom)
{
    const MeetingRecording sample =
        recordingIn(QStringLiteral("/data/Sample"), {assetAt(QStringLiteral("/data/Sample/s.m4a"), RecordingAssetKind::audio)});
    const RecordingChoiceRow row = RecordingChoiceRow::make(
        {.recording = sample, .isIncludedSample = true, .status = RecordingStatus::transcriptSaved}, nullptr);
    // The sample shows this fixed text where other recordings show their folder path.
    EXPECT_EQ(row.location(), QStringLiteral("Included with Quorvane · stored locally"));
    EXPECT_EQ(row.iconSymbol(), QStringLiteral("sparkles"));
    EXPECT_TRUE(row.accessibleText().contains(QStringLiteral("Included Sample")));
    EXPECT_FALSE(row.accessibleText().contains(QStringLiteral("Latest")));
}

// The sample's badges and its remove button stand beside its name where the card has room, and on a line of their
// own below the name in a narrow card, never over the chevron.
TEST(RecordingChoiceRow, TheSamplesBadgesAndButtonGoBelowItsNameInANarrowCard)
{
    const MeetingRecording sample = recordingIn(QStringLiteral("/data/Product Planning"),
                                                {assetAt(QStringLiteral("/data/Product Planning/s.m4a"), RecordingAssetKind::audio)});
    const RecordingChoiceRow row = RecordingChoiceRow::make(
        {.recording = sample, .isLatest = true, .isIncludedSample = true, .status = RecordingStatus::transcriptSaved},
        nullptr);
    const qsizetype details = row.details().size();

    const auto wide = RecordingChoiceRowDelegate::layoutCard(row, details, QRect(0, 0, 900, 0));
    EXPECT_EQ(wide.titleLines, QStringList{QStringLiteral("Product Planning")});
    // The first check puts the button to the right of the name. The second, its top above the
    // name's bottom edge, keeps it from starting on a line below.
    EXPECT_GT(wide.removeButton.left(), wide.title.right());
    EXPECT_LT(wide.removeButton.top(), wide.title.bottom());

    // In both widths the name must still fit on one line, so what moves is the badges and the
    // button.
    for (const int width : {300, 340}) {
        SCOPED_TRACE(width);
        const auto narrow = RecordingChoiceRowDelegate::layoutCard(row, details, QRect(0, 0, width, 0));
        EXPECT_EQ(narrow.titleLines, QStringList{QStringLiteral("Product Planning")});
        EXPECT_GT(narrow.removeButton.top(), narrow.title.bottom());
        EXPECT_LT(narrow.removeButton.right(), narrow.chevron.left());
        // Stops the test here on an empty list, since first() below needs an element.
        ASSERT_FALSE(narrow.badges.isEmpty());
        EXPECT_GT(narrow.badges.first().top(), narrow.title.bottom());
        // The location has to move down too, or the extra line would cover it.
        EXPECT_GT(narrow.location.top(), narrow.removeButton.bottom());
    }
}

} // namespace
