/*
 * Fills a transcript store with numbered meetings and runs searches over them. The search helpers
 * change the query or the person and then run the event loop until the controller is no longer
 * searching, so a test can read the hits right after the call.
 */
#include "SearchableArchiveTest.h"

#include "EventLoopWaiting.h"
#include "TranscriptBuilders.h"
#include "services/TranscriptFileStore.h"

TranscriptDocument SearchableArchiveTest::save(int number, const QString &body, QList<SourceArtifact> artifacts)
{
    // save(1) is dated 1 March 2026, 10:00 UTC, and save(3) is dated 3 March. The number also sets
    // the folder and the title, so tests should use a different one for each meeting.
    TranscriptDocument transcript =
        transcriptOf(QStringLiteral("/meetings/Meeting %1").arg(number), QStringLiteral("Meeting %1").arg(number),
                     QDateTime(QDate(2026, 3, 1).addDays(number - 1), QTime(10, 0), Qt::UTC));
    transcript.body = body;
    transcript.sourceArtifacts = std::move(artifacts);
    EXPECT_TRUE(store.transcripts().save(transcript));
    return transcript;
}

void SearchableArchiveTest::searchFor(const QString &query)
{
    search().updateArchiveSearchQuery(query);
    EXPECT_TRUE(waitUntil([&] { return !search().isSearching(); }));
}

void SearchableArchiveTest::filterByPerson(const std::optional<QUuid> &personID)
{
    // Passes the optional on unchanged, so std::nullopt names no person.
    search().updateArchiveSearchPersonID(personID);
    EXPECT_TRUE(waitUntil([&] { return !search().isSearching(); }));
}

SourceArtifact SearchableArchiveTest::captionsHolding(const QString &text)
{
    SourceArtifact captions;
    // The identifier is made from the same file name and kind as the fields below, so change them
    // together.
    captions.id = SourceArtifact::identifier(QStringLiteral("captions.vtt"), SourceArtifactKind::captions);
    captions.kind = SourceArtifactKind::captions;
    captions.originalFileName = QStringLiteral("captions.vtt");
    captions.relativePath = QStringLiteral("captions.vtt");
    // A whole snapshot, as the store reads it back from the file when a hit is opened.
    captions.originalPath = QStringLiteral("/meetings/captions.vtt");
    captions.snapshotAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    captions.parserVersion = SourceArtifact::currentParserVersion;
    captions.entries = {SourceArtifactEntry{.id = QStringLiteral("1"), .timestamp = QStringLiteral("00:04"),
                                            .author = QStringLiteral("Ana"), .text = text}};
    return captions;
}
