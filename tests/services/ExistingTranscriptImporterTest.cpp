/*
 * Exercises the promotion of caption and plain-text files already lying in a meeting folder into
 * transcript documents, using real files in a temporary directory. The folder is parsed into a
 * recording, the importer lists candidates carrying a digest and parsed entries, and a candidate
 * goes back in with a recording to be promoted at a fixed time. Because a candidate is a snapshot,
 * a test can edit, delete or unlist its file between the two calls and look at the refusal. Other
 * tests compare the resulting body and parse it back into blocks, since a body is only right if it
 * reads as the turns it came from.
 */
#include "MediaFixtures.h"
#include "RecordingBuilders.h"
#include "TranscriptBuilders.h"
#include "models/ExistingTranscriptImportError.h"
#include "models/TranscriptBlock.h"
#include "platform/FileContents.h"
#include "services/ExistingTranscriptImporter.h"
#include "services/RecordingFolderParser.h"
#include "services/TranscriptExporter.h"
#include "services/TranscriptStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Passed in as an argument wherever a time is recorded, so created, updated, imported and snapshot
// times can be compared exactly rather than against a clock.
const QDateTime promotedAt(QDate(2026, 5, 6), QTime(11, 0), Qt::UTC);

// The first cue has an identifier, a setting after its end time and a closed voice tag; the second
// has none of these and leaves its tag open. Both must still give a speaker and bare text.
const QByteArray callVtt("WEBVTT\n\n1\n00:00:01.000 --> 00:00:03.000 align:start\n<v Ana>Hello everyone</v>\n\n"
                         "00:00:04.000 --> 00:00:06.500\n<v Bo>Hi Ana\n");
// Windows line ends, comma decimals and no voices, so its turns have headings with a time alone.
const QByteArray talkSrt("1\r\n00:00:01,000 --> 00:00:02,000\r\nFirst line\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\n"
                         "Second\r\n");
// Lone carriage returns are the line ends here, so two in a row are an empty line. The name before
// the colon has no time with it and must not become a speaker.
const QByteArray notesTxt("Agenda\r\r  first point\rAna: untimed, so no speaker\r\rWrap up\r");

// A meeting folder as a meeting tool leaves it: speech, captions, chat and notes, parsed into its recording.
class ExistingTranscriptImporterTest : public ::testing::Test {
protected:
    // The speech file is made once for the suite; each test only copies it into its own folder.
    static void SetUpTestSuite()
    {
        s_media = new QTemporaryDir;
        makeSpeechFile(s_media->filePath(QStringLiteral("speech.wav")));
    }

    static void TearDownTestSuite()
    {
        // Deleting the object also removes the directory from disk. The null keeps the static from
        // dangling should the suite be set up again.
        delete s_media;
        s_media = nullptr;
    }

    // Tests depend on this exact set of names. The seven files besides the wave are the seven
    // source artifacts a promoted document must hold, and the mixed case of the names is what the
    // order test looks at, so a file added here changes both expectations.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(m_folder));
        ASSERT_TRUE(QFile::copy(s_media->filePath(QStringLiteral("speech.wav")), file(QStringLiteral("Meeting.wav"))));
        write(QStringLiteral("call.vtt"), callVtt);
        write(QStringLiteral("TALK.SRT"), talkSrt);
        write(QStringLiteral("Notes.txt"), notesTxt);
        write(QStringLiteral("chat.txt"), "10:00 Ana: hi\n");
        write(QStringLiteral("summary.md"), "# Summary\n");
        // The cue starts at 5 s and ends at 4 s, so its times cannot be accepted and parsing
        // fails.
        write(QStringLiteral("Z broken.vtt"), "WEBVTT\n\n00:05.000 --> 00:04.000\nbackwards\n");
        // Holds bytes but only white space, which must count as an empty source.
        write(QStringLiteral("empty.txt"), "\n \n\t\n");
    }

    QString file(const QString &name) const { return m_folder + QLatin1Char('/') + name; }
    void write(const QString &name, const QByteArray &contents) const
    {
        // A failed ASSERT leaves only this helper; the calling test carries on with the failure
        // recorded.
        ASSERT_TRUE(writeFileAtomically(file(name), contents));
    }

    // Parses the folder anew on each call, so files written since the last call are seen. A test
    // that needs the earlier view must keep the returned value, as the refusal test does.
    MeetingRecording recording() const
    {
        const QList<MeetingRecording> parsed = RecordingFolderParser().recordings(m_folder).value();
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        // For the same reason the next line uses value(0), which gives a default recording when
        // the list is empty.
        EXPECT_EQ(parsed.size(), 1);
        return parsed.value(0);
    }

    // Runs discovery again, so the candidate describes the file as it is at this call. A name that
    // is not listed fails the test and gives an empty artifact.
    SourceArtifact candidateNamed(const QString &relativePath) const
    {
        for (const SourceArtifact &candidate : importer.discoverCandidates(recording())) {
            if (candidate.relativePath == relativePath)
                return candidate;
        }
        ADD_FAILURE() << "no candidate " << relativePath.toStdString();
        return {};
    }

    // Writes the file into the meeting folder and promotes it as it is listed.
    TranscriptDocument promoted(const QString &fileName, const QByteArray &contents) const
    {
        // The write must come first: the candidate and the recording are both read from the
        // folder, and a candidate taken earlier would describe the old contents.
        write(fileName, contents);
        return importer.makeTranscript(candidateNamed(fileName), recording(), promotedAt).value();
    }

    // Gives the path and size of each entry, hidden ones included. It is sorted because the
    // iterator promises no order, and two listings are compared as a whole.
    QStringList folderListing() const
    {
        QStringList listing;
        // Starts at the temporary root, not at the meeting folder, so a file written beside the
        // meeting would show up too.
        QDirIterator entries(m_root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                             QDirIterator::Subdirectories);
        while (entries.hasNext())
            listing.append(entries.next() + QLatin1Char(' ') + QString::number(entries.fileInfo().size()));
        listing.sort();
        return listing;
    }

    static inline QTemporaryDir *s_media = nullptr;
    QTemporaryDir m_root;
    // Must stay below m_root: members are initialised in the order they are declared, and this one
    // asks m_root for its path.
    QString m_folder = m_root.filePath(QStringLiteral("Weekly sync"));
    ExistingTranscriptImporter importer;
};

// A file made for one promotion, and the body it must give.
struct PromotionCase {
    QString fileName;
    QByteArray bytes;
    QString body;
};

// Checks the error code and the full message, since several faults are told apart only by what the
// user reads. The ASSERT comes first because a result that holds a value has no error to look at.
template <typename T>
void expectRefused(const Result<T> &result, ExistingTranscriptImportError error, const QString &message)
{
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(error)) << result.error().message.toStdString();
    EXPECT_EQ(result.error().message, message);
}

} // namespace

// The order ignores case: sorted by character code, Notes, TALK and Z would all come before call
// and empty. The upper-case SRT extension must be recognised as well.
TEST_F(ExistingTranscriptImporterTest, OffersCaptionsAndPlainTextInFileBrowserOrder)
{
    QStringList offered;
    for (const SourceArtifact &candidate : importer.discoverCandidates(recording()))
        offered.append(candidate.relativePath);
    // Chat and Markdown files are never offered; files that fail to parse are, until they are promoted.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("call.vtt"), QStringLiteral("empty.txt"), QStringLiteral("Notes.txt"),
                                    QStringLiteral("TALK.SRT"), QStringLiteral("Z broken.vtt")}));
}

TEST_F(ExistingTranscriptImporterTest, PromotesEachSupportedKindIntoAFreshDocument)
{
    using SourceType = TranscriptImportProvenance::SourceType;
    // Ana speaks first and has palette slot 0, Bo has slot 1; files that name no speaker give an
    // empty map. Only the caption files have times that belong to the media.
    const struct {
        QString relativePath;
        SourceType sourceType;
        QString body;
        bool hasMediaTimestamps;
        QMap<QString, qint64> paletteSlots;
    } cases[] = {
        {QStringLiteral("call.vtt"), SourceType::vtt,
         QStringLiteral("[00:01] Ana\nHello everyone\n\n[00:04] Bo\nHi Ana"), true,
         {{QStringLiteral("Ana"), 0}, {QStringLiteral("Bo"), 1}}},
        {QStringLiteral("TALK.SRT"), SourceType::srt, QStringLiteral("[00:01]\nFirst line\n\n[00:03]\nSecond"), true, {}},
        // Untimed text keeps the file's own layout, its carriage returns turned into line feeds.
        {QStringLiteral("Notes.txt"), SourceType::text,
         QStringLiteral("Agenda\n\n  first point\nAna: untimed, so no speaker\n\nWrap up"), false, {}},
    };

    // One recording serves all three promotions, and the listing is taken before the first of
    // them, so the comparison after the loop covers every case.
    const MeetingRecording meeting = recording();
    const QStringList before = folderListing();
    for (const auto &test : cases) {
        SCOPED_TRACE(test.relativePath.toStdString());
        const SourceArtifact candidate = candidateNamed(test.relativePath);
        const TranscriptDocument document = importer.makeTranscript(candidate, meeting, promotedAt).value();

        EXPECT_EQ(document.body, test.body);
        EXPECT_EQ(document.speakerPaletteSlots, test.paletteSlots);
        // Compared as a whole, so the id, the file name and the digest must be carried over from
        // the candidate unchanged, with the absolute path kept beside the one relative to the
        // folder.
        const TranscriptImportProvenance expectedProvenance{
            .sourceArtifactID = candidate.id,
            .sourceType = test.sourceType,
            .originalFileName = candidate.originalFileName,
            .originalPath = file(test.relativePath),
            .relativePath = test.relativePath,
            .sourceSHA256 = candidate.sha256,
            .importedAt = promotedAt,
            .hasMediaTimestamps = test.hasMediaTimestamps,
            .generatedByQuorvane = false,
        };
        EXPECT_EQ(document.importProvenance, expectedProvenance);

        // Written as a number, so it has to be raised together with the schema version that new
        // documents get.
        EXPECT_EQ(document.schemaVersion, 9);
        EXPECT_EQ(document.recordingFolderPath, m_folder);
        // The title is the name of the meeting folder.
        EXPECT_EQ(document.title, QStringLiteral("Weekly sync"));
        EXPECT_EQ(document.createdAt, promotedAt);
        EXPECT_EQ(document.updatedAt, promotedAt);
        // Stops the test before the optional is dereferenced. The bound rules out a zero or token
        // duration, and the line after it ties the value to the recording's first file for
        // transcription.
        ASSERT_TRUE(document.audioDurationSeconds);
        EXPECT_GT(*document.audioDurationSeconds, 0.5);
        EXPECT_EQ(document.audioDurationSeconds, meeting.transcriptionCandidates().first().durationSeconds);
        EXPECT_TRUE(document.speakerNames.isEmpty());
        EXPECT_TRUE(document.speakerPersonIDs.isEmpty());
        EXPECT_EQ(document.transcriptionMetadata, std::nullopt);
        EXPECT_EQ(document.origin, TranscriptDocument::Origin::user);
        EXPECT_TRUE(document.reviewBookmarks.isEmpty());
        // Every supporting file, chat and Markdown included, snapshotted at the promotion.
        EXPECT_EQ(document.sourceArtifacts, SourceArtifactParser().snapshotArtifacts(meeting, promotedAt));
        EXPECT_EQ(document.sourceArtifacts.size(), 7);
        ASSERT_EQ(document.reviewMediaSources.size(), 1);
        EXPECT_EQ(document.reviewMediaSources.first().fileName, QStringLiteral("Meeting.wav"));
        EXPECT_EQ(document.reviewMediaSources.first().provenance,
                  ReviewMediaSource::Provenance::associatedAtTranscriptImport);
    }
    EXPECT_EQ(folderListing(), before); // nothing written anywhere
}

TEST_F(ExistingTranscriptImporterTest, EachCueBecomesExactlyOneTurn)
{
    // Cue text that reads like the body format's headings stays text of its cue's turn; a blank voice is no
    // speaker, and a voice holding a line break stays on its heading line.
    const PromotionCase cases[] = {
        {QStringLiteral("headings.vtt"),
         "WEBVTT\n\n00:01.000 --> 00:02.000\n## Action items\n\n00:02.000 --> 00:03.000\n[00:10] Bob said so\n\n"
         "00:03.000 --> 00:04.000\n[12:00]\n\n00:04.000 --> 00:05.000\n<v   >Nobody\n\n"
         "00:05.000 --> 00:06.000\n<v Ana&#10;Lima>Hi\n\n00:06.000 --> 00:07.000\n## [Untimed split] Bo\n",
         QStringLiteral("[00:01]\n ## Action items\n\n[00:02]\n [00:10] Bob said so\n\n[00:03]\n [12:00]\n\n"
                        "[00:04]\nNobody\n\n[00:05] Ana Lima\nHi\n\n[00:06]\n ## [Untimed split] Bo")},
        {QStringLiteral("headings.srt"), "1\n00:00:01,000 --> 00:00:02,000\n<v Bo>## Notes\n",
         QStringLiteral("[00:01] Bo\n ## Notes")},
        // Words after an empty line in a cue stay in its turn, heading-like ones as its text.
        {QStringLiteral("paragraphs.srt"), "1\n00:00:01,000 --> 00:00:02,000\nStep one:\n\n## Click Save\n\n12:00 --> lunch\n",
         QStringLiteral("[00:01]\nStep one:\n ## Click Save\n12:00 --> lunch")},
    };
    for (const PromotionCase &test : cases) {
        SCOPED_TRACE(test.fileName.toStdString());
        const TranscriptDocument document = promoted(test.fileName, test.bytes);
        EXPECT_EQ(document.body, test.body);
        // Has to follow the promotion, which is what writes the file. The cues listed here come
        // from the same bytes as the body.
        const QList<SourceArtifactEntry> cues = candidateNamed(test.fileName).entries;
        const QList<TranscriptBlock> turns = TranscriptBlockParser::parse(document.body);
        // A cue split in two or merged into its neighbour shows up here: the six cues of
        // headings.vtt must read back as six turns. It also keeps the loop below from indexing
        // past the cues.
        ASSERT_EQ(turns.size(), cues.size());
        for (qsizetype index = 0; index < turns.size(); ++index) {
            // Body and cue are compared through the text of the time, so both have to format it
            // alike.
            EXPECT_EQ(turns.at(index).headingStyle.timestampText(), cues.at(index).timestamp);
            EXPECT_EQ(turns.at(index).text, cues.at(index).text);
        }
    }
}

TEST_F(ExistingTranscriptImporterTest, PromotesPlainTextAsItsWriterMeantIt)
{
    // Times are rewritten in the body's own form: 75:00 is 75 minutes and becomes 1:15:00, 59:30
    // stays as it is, and 00:00:03 becomes 00:03. In the timed lines, the words after "Ana:" move
    // below her heading, and the untimed lines follow as paragraphs of her turn, each with a
    // leading space because it would otherwise read as a heading.
    const PromotionCase cases[] = {
        // The byte-order mark told the encoding; the first line is the section it reads as.
        {QStringLiteral("agenda.txt"), "\xEF\xBB\xBF## Agenda\r\nfirst point\r\n", QStringLiteral("## Agenda\nfirst point")},
        // The application's own text export of a meeting past the hour.
        {QStringLiteral("export.txt"), "[59:30] Ana\nStill here\n\n[75:00] Bo\nPast the hour\n",
         QStringLiteral("[59:30] Ana\nStill here\n\n[1:15:00] Bo\nPast the hour")},
        // Lines without a time under a timed line are more of its turn: heading-like ones stay its text.
        {QStringLiteral("timed lines.txt"), "12:30 Ana: hello\n## [Untimed split]\n## Agenda\n",
         QStringLiteral("[12:30] Ana\nhello\n\n ## [Untimed split]\n\n ## Agenda")},
        // A time and a name over the text they head.
        {QStringLiteral("headed lines.txt"), "00:00:03 Ana Lopez\r\nGood morning\r\n00:00:09 Bo\r\nHi\r\n",
         QStringLiteral("[00:03] Ana Lopez\nGood morning\n\n[00:09] Bo\nHi")},
        // Untimed splits stay splits, beside sections.
        {QStringLiteral("splits.txt"),
         "[00:00] Ana\nHello\n\n## [Untimed split] Bob\n\nMore\n\n## [Untimed split]\n\nNo speaker\n\n## Agenda\n\nItems\n",
         QStringLiteral("[00:00] Ana\nHello\n\n## [Untimed split] Bob\n\nMore\n\n## [Untimed split]\n\nNo speaker\n\n"
                        "## Agenda\n\nItems")},
    };
    for (const PromotionCase &test : cases) {
        SCOPED_TRACE(test.fileName.toStdString());
        const TranscriptDocument document = promoted(test.fileName, test.bytes);
        EXPECT_EQ(document.body, test.body);
        // The first block must have a heading of some kind, which shows the text was taken as
        // structured and not as one untimed run like Notes.txt.
        EXPECT_NE(TranscriptBlockParser::parse(document.body).value(0).headingStyle.kind(),
                  TranscriptBlock::HeadingStyle::Kind::none);
    }
}

TEST_F(ExistingTranscriptImporterTest, ItsOwnExportsReadBackAsTheTurnsTheyWere)
{
    // Speakers whose names hold a colon and a no-break space after a time, saved as they are and as a Windows
    // editor saves them.
    TranscriptDocument original = transcriptOf(m_folder, QStringLiteral("Weekly sync"));
    // The expected turns are parsed from this body instead of being written out, so the test asks
    // for a faithful round trip, however the parser divides time and name. fromUtf8 is needed for
    // the no-break space in the narrow literal.
    original.body = QString::fromUtf8("[00:05] Dr: Ana\nHello there\n\n[00:10]\u00A0Bo\nHi\nagain\n\n[01:15] Cy: lead\nDone");
    const QList<TranscriptBlock> turns = TranscriptBlockParser::parse(original.body);
    // Lies beside the meeting folder, so nothing the store might keep there can be listed as a
    // source of the meeting.
    const TranscriptStore store(m_root.filePath(QStringLiteral("Archive")));
    for (const QString &lineEnd : {QStringLiteral("\n"), QStringLiteral("\r\n")}) {
        QString text = store.exporter().plainText(original);
        // The first pass replaces line feeds with themselves and leaves the export as it is; the
        // second gives Windows line ends.
        text.replace(QLatin1Char('\n'), lineEnd);
        // Both passes use the same file name. That works because the helper overwrites the file
        // and only then lists the candidate it promotes.
        EXPECT_EQ(TranscriptBlockParser::parse(promoted(QStringLiteral("export.txt"), text.toUtf8()).body), turns)
            << lineEnd.size();

        QString markdown = store.exporter().markdown(original);
        markdown.replace(QLatin1Char('\n'), lineEnd);
        write(QStringLiteral("export.md"), markdown.toUtf8());
        // Markdown cannot be promoted, so its way back is checked on the entries of a parser
        // snapshot instead of on a document body.
        const SourceArtifact snapshot =
            SourceArtifactParser().snapshot(assetAt(file(QStringLiteral("export.md")), RecordingAssetKind::transcript),
                                            m_folder, promotedAt);
        ASSERT_EQ(snapshot.entries.size(), turns.size()) << lineEnd.size();
        for (qsizetype index = 0; index < turns.size(); ++index) {
            // For Markdown, speaker and text are compared but not the time; the plain-text check
            // above compares whole turns.
            EXPECT_EQ(snapshot.entries.at(index).author, turns.at(index).speaker);
            EXPECT_EQ(snapshot.entries.at(index).text, turns.at(index).text.toString());
        }
    }
}

TEST_F(ExistingTranscriptImporterTest, RefusesEachFaultInItsTurn)
{
    // The recording and the call.vtt candidate are taken once, before anything changes, and reused
    // as stale views. The order of the blocks matters: call.vtt is edited and then deleted at the
    // end, so checks that need it intact come first.
    const MeetingRecording meeting = recording();
    const SourceArtifact call = candidateNamed(QStringLiteral("call.vtt"));
    const QString unsupported = QStringLiteral("Quorvane can promote VTT, SRT, and TXT transcript files.");
    const QString missing = QStringLiteral(
        "The transcript source is no longer associated with this recording. Rescan the recording and try again.");
    const QString elsewhere = QStringLiteral("This transcript source belongs to a different recording. Nothing was imported.");
    const QString changed = QStringLiteral(
        "The transcript source changed after Quorvane inspected it. Review the updated file before trying again.");
    using E = ExistingTranscriptImportError;

    // Chat and Markdown snapshots are no candidates, whatever else is wrong with them.
    for (const SourceArtifact &snapshot : SourceArtifactParser().snapshotArtifacts(meeting, promotedAt)) {
        if (!snapshot.relativePath.endsWith(QLatin1String(".md")) && !snapshot.relativePath.startsWith(QLatin1String("chat")))
            continue;
        // This recording lists no files, so the source would count as missing too. Getting the
        // format error shows that the format is checked first.
        expectRefused(importer.makeTranscript(snapshot, recordingIn(m_folder, {}), promotedAt), E::unsupportedFormat,
                      unsupported);
    }

    // The recording no longer lists the file.
    MeetingRecording withoutCall = meeting;
    // Only the copied recording loses the file, which is still on disk, so the refusal comes from
    // the recording's list.
    withoutCall.assets.removeIf([](const RecordingAsset &asset) { return asset.fileName == QLatin1String("call.vtt"); });
    expectRefused(importer.makeTranscript(call, withoutCall, promotedAt), E::sourceMissing, missing);

    // Another meeting holds a file with the same kind and relative path; that it also differs in content
    // comes later in the checks.
    const QString otherFolder = m_root.filePath(QStringLiteral("Other meeting"));
    ASSERT_TRUE(writeFileAtomically(otherFolder + QStringLiteral("/call.vtt"), "WEBVTT\n\n00:01.000 --> 00:02.000\nx\n"));
    const MeetingRecording other = RecordingFolderParser().recordings(otherFolder).value().first();
    expectRefused(importer.makeTranscript(call, other, promotedAt), E::sourceDoesNotBelongToRecording, elsewhere);

    // A parse failure shows only when the file is promoted, after the file was proved unchanged.
    expectRefused(importer.makeTranscript(candidateNamed(QStringLiteral("Z broken.vtt")), meeting, promotedAt),
                  E::malformedSource,
                  QStringLiteral("This file cannot be used as the transcript. Caption parsing failed: Invalid cue timestamp."));
    // Kept for the block below, where the same snapshot is promoted again after the file has
    // gained text.
    const SourceArtifact empty = candidateNamed(QStringLiteral("empty.txt"));
    expectRefused(importer.makeTranscript(empty, meeting, promotedAt), E::malformedSource,
                  QStringLiteral("This file cannot be used as the transcript. This source file is empty."));

    // Edited after discovery, even into something that would parse now: refused as changed, before parsing.
    write(QStringLiteral("empty.txt"), "Now there is text\n");
    expectRefused(importer.makeTranscript(empty, meeting, promotedAt), E::sourceChanged, changed);
    // The first two cues stay as they were and the added one is valid, yet any change since
    // discovery must be refused.
    write(QStringLiteral("call.vtt"), callVtt + "\n00:00:07.000 --> 00:00:08.000\nAdded later\n");
    expectRefused(importer.makeTranscript(call, meeting, promotedAt), E::sourceChanged, changed);

    // Deleted after discovery.
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("call.vtt"))));
    // The recording still lists the file this time; its absence from disk must give the same error
    // as being unlisted.
    expectRefused(importer.makeTranscript(call, meeting, promotedAt), E::sourceMissing, missing);
}

TEST_F(ExistingTranscriptImporterTest, SomethingThatCannotBeReadIsNoLongerTheSource)
{
    // Listed while it could not be read (snapshotted as no bytes), so its digest still matches; the read
    // that promotion makes then fails.
    const QString notes = file(QStringLiteral("Unreadable.txt"));
    // A directory with a text file's name stands in for an unreadable file: opening it for reading
    // fails whatever rights the user running the test has.
    ASSERT_TRUE(QDir().mkpath(notes));
    const MeetingRecording meeting = recordingIn(m_folder, {assetAt(notes, RecordingAssetKind::transcript)});
    const QList<SourceArtifact> candidates = importer.discoverCandidates(meeting);
    ASSERT_EQ(candidates.size(), 1);
    expectRefused(importer.makeTranscript(candidates.first(), meeting, promotedAt), ExistingTranscriptImportError::sourceMissing,
                  QStringLiteral("The transcript source is no longer associated with this recording. Rescan the "
                                 "recording and try again."));
}

TEST_F(ExistingTranscriptImporterTest, TakesTheDurationOfTheFirstFileThatWouldBeTranscribed)
{
    // Takes the asset by value, so the duration is set on a copy that is then returned.
    const auto withDuration = [](RecordingAsset asset, std::optional<double> seconds) {
        asset.durationSeconds = seconds;
        return asset;
    };
    const RecordingAsset notes = assetAt(file(QStringLiteral("Notes.txt")), RecordingAssetKind::transcript);
    // None of these media files exists on disk, so the duration can only come from the asset. In
    // the second case the mixed file of 30 s is listed first, but participant tracks go before it,
    // and Alice's 10 s is the answer.
    const struct {
        const char *what;
        QList<RecordingAsset> media;
        std::optional<double> duration;
    } cases[] = {
        {"video only", {withDuration(assetAt(file(QStringLiteral("Call.mp4")), RecordingAssetKind::video), 12.5)}, 12.5},
        {"the first participant track before any mixed file",
         {withDuration(assetAt(file(QStringLiteral("Mixed.m4a")), RecordingAssetKind::audio), 30),
          withDuration(assetAt(file(QStringLiteral("audio record/Alice.m4a")), RecordingAssetKind::participantAudio), 10),
          withDuration(assetAt(file(QStringLiteral("audio record/Bob.m4a")), RecordingAssetKind::participantAudio), 20)},
         10},
        {"no duration known", {withDuration(assetAt(file(QStringLiteral("Mixed.m4a")), RecordingAssetKind::audio), std::nullopt)},
         std::nullopt},
        {"no media", {}, std::nullopt},
    };
    for (const auto &test : cases) {
        // The notes are added to every case as the one promotable file, so value(0) below is
        // always their candidate.
        const MeetingRecording meeting = recordingIn(m_folder, test.media + QList<RecordingAsset>{notes});
        const SourceArtifact candidate = importer.discoverCandidates(meeting).value(0);
        const Result<TranscriptDocument> document = importer.makeTranscript(candidate, meeting, promotedAt);
        ASSERT_TRUE(document) << test.what;
        EXPECT_EQ(document->audioDurationSeconds, test.duration) << test.what;
        // Every file that could be transcribed becomes a review source, whether or not its
        // duration is known; without media there are none.
        EXPECT_EQ(document->reviewMediaSources.size(), meeting.transcriptionCandidates().size()) << test.what;
    }
}
