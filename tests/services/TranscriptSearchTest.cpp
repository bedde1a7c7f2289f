#include "services/TranscriptSearch.h"

#include "MediaFixtures.h"
#include "TranscriptBuilders.h"
#include "platform/FileContents.h"
#include "services/ArchiveSearch.h"
#include "services/PersonStore.h"
#include "services/RecordingFolderParser.h"
#include "services/SourceArtifactParser.h"
#include "services/TranscriptArchive.h"
#include "services/TranscriptStore.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QDateTime oldest(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
const QDateTime middle(QDate(2026, 2, 5), QTime(9, 0), Qt::UTC);
const QDateTime newest(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC);

// One line per text, so that a failure shows the texts.
std::string lines(const QStringList &texts)
{
    return texts.join(QLatin1Char('\n')).toStdString();
}

const QString longLine = QString(179, QLatin1Char('a')) + QStringLiteral("e\u0301 and the zebra runs on");

// A real archive folder: a meeting folder with chat and caption files beside it, transcripts written where
// the store keeps them, and people with a merge.
struct SearchArchive {
    QTemporaryDir root;
    QString archive = root.filePath(QStringLiteral("Quorvane"));
    QString meetingFolder = root.filePath(QStringLiteral("Meetings/Weekly Sync"));
    TranscriptStore store{archive};
    Person pat;
    Person kim;

    SearchArchive()
    {
        writeTextFile(meetingFolder + QStringLiteral("/Weekly Sync.m4a"), "audio");
        writeTextFile(meetingFolder + QStringLiteral("/chat.txt"),
                      "00:01:05 From Alice to Everyone: Budget approved for the roadmap tools\n"
                      "00:02:00 From Bob to Everyone: Thanks, the cafe is booked\n");
        writeTextFile(meetingFolder + QStringLiteral("/Weekly Sync.vtt"),
                      "WEBVTT\n\n00:00:01.000 --> 00:00:03.000\n<v Alice>The roadmap slides are up\n\n"
                      "00:00:04.000 --> 00:00:06.000\n<v Bob>Roadmap questions later\n");
        const MeetingRecording meeting = RecordingFolderParser().recordings(meetingFolder).value().first();

        pat = store.personStore()->create(QStringLiteral("Pat"), std::nullopt, oldest).value();
        kim = store.personStore()->create(QStringLiteral("Kim"), std::nullopt, oldest).value();
        EXPECT_TRUE(store.personStore()->merge(pat.id, kim.id, kim.id, middle));

        TranscriptDocument weekly = transcriptOf(meetingFolder, QStringLiteral("Weekly Sync"), newest);
        weekly.body = QStringLiteral("[00:00] Speaker 1\n  We walked through the Roadmap for spring.  \n"
                                     "We booked the cafe\u0301 and lock the  doors.\n" "Lock the\nplan.\n\n"
                                     "[00:05] Speaker 2\n") + longLine;
        weekly.speakerPersonIDs = {{QStringLiteral("Speaker 1"), pat.id}};
        weekly.sourceArtifacts = SourceArtifactParser().snapshotArtifacts(meeting, newest);
        write(QStringLiteral("Transcripts/Recording-weekly.quorvane.json"), weekly);

        write(QStringLiteral("Transcripts/Recording-review.quorvane.json"),
              transcriptOf(root.filePath(QStringLiteral("Meetings/Review")), QStringLiteral("Roadmap review"), middle));

        TranscriptDocument imported = transcriptOf(root.filePath(QStringLiteral("Meetings/Kickoff")),
                                                   QStringLiteral("Kickoff"), oldest);
        imported.body = QStringLiteral("[00:00] Speaker 1\nThe roadmap is a draft.\nWe lock the plan soon.");
        imported.importProvenance = TranscriptImportProvenance{.sourceArtifactID = QStringLiteral("id"),
                                                               .sourceType = TranscriptImportProvenance::SourceType::srt,
                                                               .originalFileName = QStringLiteral("notes.srt"),
                                                               .originalPath = QStringLiteral("/notes.srt"),
                                                               .relativePath = QStringLiteral("notes.srt"),
                                                               .sourceSHA256 = QString(64, QLatin1Char('0')),
                                                               .importedAt = oldest};
        imported.speakerPersonIDs = {{QStringLiteral("Speaker 2"), QUuid::createUuid()}};
        write(QStringLiteral("Transcripts/Recording-kickoff.quorvane.json"), imported);
    }

    void write(const QString &relative, const TranscriptDocument &transcript) const
    {
        EXPECT_TRUE(writeTranscriptFile(QDir(archive).filePath(relative), transcript));
    }

    QList<TranscriptSearchResult> search(const QString &query, const std::optional<QUuid> &person = std::nullopt) const
    {
        Result<QList<TranscriptSearchResult>> results = store.search().searchTranscripts(query, person);
        EXPECT_TRUE(results) << results.error().message.toStdString();
        return results.value_or(QList<TranscriptSearchResult>());
    }

    std::string titlesFound(const QString &query, const std::optional<QUuid> &person = std::nullopt) const
    {
        QStringList titles;
        for (const TranscriptSearchResult &result : search(query, person))
            titles.append(result.title);
        return lines(titles);
    }
};

QString hitSummary(const TranscriptSearchResult &hit)
{
    return hit.title + QStringLiteral(" | ") + hit.sourceLabel.value_or(QStringLiteral("-")) + QStringLiteral(" | ")
        + hit.snippet + QStringLiteral(" | ") + hit.sourceTimestamp.value_or(QStringLiteral("-")) + QStringLiteral(" | ")
        + hit.sourceAuthor.value_or(QStringLiteral("-"));
}

std::string summaries(const QList<TranscriptSearchResult> &hits)
{
    QStringList lines;
    for (const TranscriptSearchResult &hit : hits)
        lines.append(hitSummary(hit));
    return lines.join(QLatin1Char('\n')).toStdString();
}


} // namespace

TEST(TranscriptSearch, AnEmptyQueryWithoutAPersonReadsNothing)
{
    SearchArchive archive;
    const QString indexFile = QDir(archive.archive).filePath(TranscriptSearchIndex::fileName);
    EXPECT_TRUE(archive.search(QString()).isEmpty());
    EXPECT_TRUE(archive.search(QStringLiteral(" \n\t ")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(indexFile));
    // Anything else reads the index, which then stores what it read.
    EXPECT_FALSE(archive.search(QStringLiteral("roadmap")).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(indexFile));
}

TEST(TranscriptSearch, FindsTitlesBodiesAndSupportingFilesNewestFirst)
{
    SearchArchive archive;
    const QList<TranscriptSearchResult> hits = archive.search(QStringLiteral("  ROADMAP "));
    EXPECT_EQ(summaries(hits),
              lines({
                  "Weekly Sync | Quorvane transcript | We walked through the Roadmap for spring. | - | -",
                  "Weekly Sync | Chat \u00b7 chat.txt | Budget approved for the roadmap tools | 01:05 | Alice",
                  "Weekly Sync | Captions \u00b7 Weekly Sync.vtt | The roadmap slides are up | 00:01 | Alice",
                  // Found in the title only: the snippet is the recording folder.
                  "Roadmap review | Quorvane transcript | " + archive.root.filePath(QStringLiteral("Meetings/Review"))
                      + " | - | -",
                  "Kickoff | Imported SRT \u00b7 notes.srt | The roadmap is a draft. | - | -",
              }));

    const TranscriptSearchResult &own = hits.at(0);
    EXPECT_EQ(own.id, archive.meetingFolder + QStringLiteral("-authoritative-")
                          + QString::number(newest.toSecsSinceEpoch()) + QStringLiteral(".0"));
    EXPECT_EQ(own.recordingFolderPath, archive.meetingFolder);
    EXPECT_EQ(own.updatedAt, newest);
    const Result<TranscriptDocument> found = readTranscriptDocument(own.transcriptURL);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, QStringLiteral("Weekly Sync"));
    EXPECT_FALSE(own.sourceArtifactID);
    const TranscriptSearchResult &captions = hits.at(2);
    EXPECT_EQ(captions.transcriptURL, own.transcriptURL);
    EXPECT_EQ(captions.sourceArtifactID, found->sourceArtifacts.at(1).id);
    EXPECT_EQ(captions.id, archive.meetingFolder + QStringLiteral("-artifact-") + *captions.sourceArtifactID);
}

TEST(TranscriptSearch, MatchesOneRunOfCharactersWithoutFoldingAccents)
{
    SearchArchive archive;
    // Only the chat says "cafe"; the body's "café" is written with a combining accent and found by the
    // precomposed query.
    EXPECT_EQ(summaries(archive.search(QStringLiteral("cafe "))),
              lines({"Weekly Sync | Chat \u00b7 chat.txt | Thanks, the cafe is booked | 02:00 | Bob"}));
    EXPECT_EQ(summaries(archive.search(QStringLiteral("caf\u00e9"))),
              lines({"Weekly Sync | Quorvane transcript | We booked the cafe\u0301 and lock the  doors. | - | -"}));
    // One blank between the words: not across two blanks or a line break.
    EXPECT_EQ(archive.titlesFound(QStringLiteral("lock the plan")), lines({"Kickoff"}));
    EXPECT_EQ(archive.titlesFound(QStringLiteral("lock the doors")), "");
    // A supporting file found by its name only gives its path and no entry.
    EXPECT_EQ(summaries(archive.search(QStringLiteral("chat.txt"))),
              lines({"Weekly Sync | Chat \u00b7 chat.txt | chat.txt | - | -"}));
}

TEST(TranscriptSearch, PersonFilterFollowsMergesAndGivesOnlyTheTranscriptsOwnHits)
{
    SearchArchive archive;
    // Weekly is linked to Pat, who was merged into Kim. Without a query the snippet is the first turn's text.
    EXPECT_EQ(summaries(archive.search(QString(), archive.kim.id)),
              lines({"Weekly Sync | Quorvane transcript | We walked through the Roadmap for spring.  \n"
                     "We booked the cafe\u0301 and lock the  doors.\nLock the\nplan. | - | -"}));
    EXPECT_EQ(archive.titlesFound(QStringLiteral("roadmap"), archive.kim.id),
              (lines({"Weekly Sync", "Weekly Sync", "Weekly Sync"})));
    EXPECT_EQ(archive.titlesFound(QStringLiteral("roadmap"), QUuid::createUuid()), "");

    // A damaged catalog links nobody, but searching by text goes on.
    ASSERT_TRUE(writeFileAtomically(QDir(archive.archive).filePath(QStringLiteral("People.json")), "{broken"));
    EXPECT_EQ(archive.titlesFound(QString(), archive.kim.id), "");
    EXPECT_EQ(archive.titlesFound(QStringLiteral("kickoff")), lines({"Kickoff"}));
}

TEST(TranscriptSearch, SnippetsStopAt180UserPerceivedCharacters)
{
    SearchArchive archive;
    // The 180th character is an "e" with a combining accent, which stays whole.
    const QList<TranscriptSearchResult> hits = archive.search(QStringLiteral("zebra"));
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits.first().snippet, QString(179, QLatin1Char('a')) + QStringLiteral("e\u0301"));

    TranscriptDocument transcript = transcriptOf(QStringLiteral("/m"), QStringLiteral("T"));
    // Without a query the first turn with text gives the snippet, untrimmed inside.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    transcript.body = QStringLiteral("## Empty\n\n[00:01] A\n") + QString(179, QLatin1Char('b')) + family + family;
    EXPECT_EQ(TranscriptSearch::snippet(transcript, QString()), QString(179, QLatin1Char('b')) + family);
    transcript.body = QStringLiteral("## Only a title");
    EXPECT_EQ(TranscriptSearch::snippet(transcript, QString()), QStringLiteral("/m"));
    EXPECT_EQ(TranscriptSearch::snippet(transcript, QStringLiteral("absent")), QStringLiteral("/m"));
}

TEST(TranscriptSearch, HitIdsWriteTheUpdateTimeWithItsFraction)
{
    TranscriptDocument transcript = transcriptOf(QStringLiteral("/m"), QStringLiteral("T"));
    transcript.updatedAt = QDateTime::fromMSecsSinceEpoch(1700000000250, Qt::UTC);
    EXPECT_EQ(TranscriptSearch::searchResults(transcript, QStringLiteral("t"), std::nullopt).first().id,
              QStringLiteral("/m-authoritative-1700000000.25"));
    transcript.updatedAt = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    EXPECT_EQ(TranscriptSearch::searchResults(transcript, QString(), std::nullopt).first().id,
              QStringLiteral("/m-authoritative-1700000000.0"));
}

TEST(TranscriptSearch, ALaterRunFindsTheSameThroughItsStoredIndexAndShowsOnlyWhatTheFilesHold)
{
    SearchArchive archive;
    const QDir transcripts(QDir(archive.archive).filePath(TranscriptArchive::transcriptsFolderName));
    // Written long before the run, so that a later run may take what the index stored of them.
    for (const QString &name : transcripts.entryList(QDir::Files))
        ASSERT_TRUE(setModificationTime(transcripts.filePath(name), oldest));
    const QList<TranscriptSearchResult> first = archive.search(QStringLiteral("roadmap"));
    ASSERT_EQ(first.size(), 5);
    const auto laterRun = [&archive](const QString &query) {
        return TranscriptStore(archive.archive).search().searchTranscripts(query, std::nullopt).value();
    };
    EXPECT_EQ(laterRun(QStringLiteral("roadmap")), first);

    // Damaged runs of characters count as none: the run works them out again and stores them anew.
    const QString grams = QDir(archive.archive).filePath(TranscriptSearchIndex::gramsFileName);
    ASSERT_TRUE(writeFileAtomically(grams, "damaged"));
    EXPECT_EQ(laterRun(QStringLiteral("roadmap")), first);
    EXPECT_NE(readFileContents(grams).value(), QByteArray("damaged"));

    // A file rewritten under its old date still stands as a candidate for its old words, but a hit is only
    // what the file itself holds.
    const QString kickoff = transcripts.filePath(QStringLiteral("Recording-kickoff.quorvane.json"));
    TranscriptDocument changed = readTranscriptDocument(kickoff).value();
    changed.body = QStringLiteral("[00:00] Speaker 1\nNothing planned.");
    ASSERT_TRUE(writeTranscriptFile(kickoff, changed));
    ASSERT_TRUE(setModificationTime(kickoff, oldest));
    EXPECT_EQ(laterRun(QStringLiteral("roadmap")), first.first(4));
}

// A later launch searches the transcripts its index file still trusts without decoding them, and gives the same
// hits as the run that wrote the index, query by query (the person's search included); a file changed since,
// before its listing or after, is searched as it is now.
TEST(TranscriptSearch, ALaterLaunchGivesTheWarmRunsHitsAndSearchesChangedFilesAsTheyAreNow)
{
    SearchArchive archive;
    const QDir transcripts(QDir(archive.archive).filePath(TranscriptArchive::transcriptsFolderName));
    for (const QString &name : transcripts.entryList(QDir::Files))
        ASSERT_TRUE(setModificationTime(transcripts.filePath(name), oldest));
    const QList<std::pair<QString, std::optional<QUuid>>> searches{
        {QStringLiteral("roadmap"), std::nullopt},         {QStringLiteral("caf\u00e9"), std::nullopt},
        {QStringLiteral("budget approved"), std::nullopt}, {QStringLiteral("lock the plan"), std::nullopt},
        {QStringLiteral("notes.srt"), std::nullopt},       {QStringLiteral("zebra"), std::nullopt},
        {QString(), archive.kim.id},                       {QStringLiteral("roadmap"), archive.kim.id},
    };
    QList<QList<TranscriptSearchResult>> warm;
    for (const auto &[query, person] : searches)
        warm.append(archive.search(query, person));
    const TranscriptStore later(archive.archive);
    for (qsizetype at = 0; at < searches.size(); ++at) {
        const auto &[query, person] = searches.at(at);
        EXPECT_EQ(summaries(later.search().searchTranscripts(query, person).value()), summaries(warm.at(at)))
            << query.toStdString();
    }
    EXPECT_EQ(later.search().searchTranscripts(QStringLiteral("roadmap"), std::nullopt).value(), warm.first());

    // Changed after the later launch listed the archive: still a candidate for its old words, shown as it is now.
    const QString kickoff = transcripts.filePath(QStringLiteral("Recording-kickoff.quorvane.json"));
    TranscriptDocument changed = readTranscriptDocument(kickoff).value();
    changed.body = QStringLiteral("[00:00] Speaker 1\nThe roadmap moved to autumn.");
    ASSERT_TRUE(writeTranscriptFile(kickoff, changed));
    ASSERT_TRUE(setModificationTime(kickoff, middle));
    EXPECT_EQ(summaries(later.search().searchTranscripts(QStringLiteral("roadmap"), std::nullopt).value().last(1)),
              lines({"Kickoff | Imported SRT \u00b7 notes.srt | The roadmap moved to autumn. | - | -"}));
    // Changed before a launch: its new words are found, its old ones no longer.
    changed.body = QStringLiteral("[00:00] Speaker 1\nThe zeppelin landed.");
    ASSERT_TRUE(writeTranscriptFile(kickoff, changed));
    ASSERT_TRUE(setModificationTime(kickoff, newest));
    const TranscriptStore nextLaunch(archive.archive);
    EXPECT_EQ(summaries(nextLaunch.search().searchTranscripts(QStringLiteral("zeppelin"), std::nullopt).value()),
              lines({"Kickoff | Imported SRT \u00b7 notes.srt | The zeppelin landed. | - | -"}));
    EXPECT_EQ(nextLaunch.search().searchTranscripts(QStringLiteral("roadmap"), std::nullopt).value(), warm.first().first(4));
}

TEST(TranscriptSearch, FetchingInStepsGivesTheWholeSearchInItsOrder)
{
    SearchArchive archive;
    // More transcripts than are read at once.
    for (int number = 0; number < 100; ++number)
        archive.write(QStringLiteral("Transcripts/Recording-%1.quorvane.json").arg(number),
                      transcriptOf(QStringLiteral("/meetings/%1").arg(number), QStringLiteral("Meeting %1").arg(number),
                                   oldest.addSecs(number % 7)));
    const QList<TranscriptSearchResult> whole = archive.search(QStringLiteral("morning"));
    ASSERT_GE(whole.size(), 100);
    Result<ArchiveSearch> search = archive.store.search().startArchiveSearch(QStringLiteral("MORNING "), std::nullopt);
    ASSERT_TRUE(search);
    search->fetch(1);
    ASSERT_FALSE(search->isComplete());
    EXPECT_EQ(search->hits(), whole.first(search->hits().size()));
    // A copy goes on where the original stood; a stop asked for before ends it without reading on.
    ArchiveSearch copy = *search;
    std::stop_source stopped;
    stopped.request_stop();
    search->fetchAll(stopped.get_token());
    EXPECT_FALSE(search->isComplete());
    copy.fetchAll();
    EXPECT_TRUE(copy.isComplete());
    EXPECT_EQ(copy.hits(), whole);
}

TEST(TranscriptSearch, ARecordingFolderIsSearchedOnlyThroughTheTranscriptThatStandsForIt)
{
    SearchArchive archive;
    TranscriptDocument older =
        transcriptOf(archive.root.filePath(QStringLiteral("Meetings/Review")), QStringLiteral("Roadmap review"), oldest);
    older.body = QStringLiteral("[00:00] Speaker 1\nA legacy plan.");
    archive.write(QStringLiteral("Transcripts/Recording-review-older.quorvane.json"), older);
    EXPECT_EQ(archive.titlesFound(QStringLiteral("legacy")), "");
    EXPECT_EQ(archive.titlesFound(QStringLiteral("roadmap review")), "Roadmap review");

    // Made the folder's latest, it stands for the folder in the next run, and the other file no longer does.
    older.updatedAt = newest.addSecs(60);
    archive.write(QStringLiteral("Transcripts/Recording-review-older.quorvane.json"), older);
    const TranscriptStore laterRun(archive.archive);
    const QList<TranscriptSearchResult> found = laterRun.search().searchTranscripts(QStringLiteral("review"), std::nullopt).value();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().snippet, archive.root.filePath(QStringLiteral("Meetings/Review")));
    EXPECT_EQ(found.first().updatedAt, older.updatedAt);
    EXPECT_EQ(laterRun.search().searchTranscripts(QStringLiteral("legacy"), std::nullopt).value().size(), 1);
}
