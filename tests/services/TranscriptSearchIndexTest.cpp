#include "TranscriptSearchIndex.h"

#include "FileContents.h"
#include "FileIdentity.h"
#include "TranscriptBuilders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Each index instance stands for one run of the application over the same archive folder.
class TranscriptSearchIndexTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString file(const QString &name) const { return m_folder.filePath(QStringLiteral("Transcripts/") + name); }
    QString indexPath() const { return m_folder.filePath(TranscriptSearchIndex::fileName); }

    void write(const QString &name, const QString &title)
    {
        m_files.removeAll(file(name));
        m_files.append(file(name));
        ASSERT_TRUE(writeTranscriptFile(file(name), transcriptOf(QStringLiteral("/meetings/") + title, title)));
    }

    std::unique_ptr<TranscriptSearchIndex> newRun() const
    {
        return std::make_unique<TranscriptSearchIndex>(m_folder.path());
    }

    // The listing of the archive as the store would give it; counts how often the index asks.
    TranscriptSearchIndex::FileListing listing()
    {
        return [this]() -> Result<QStringList> {
            ++m_listings;
            return m_files;
        };
    }

    QStringList titles(TranscriptSearchIndex &index)
    {
        const Result<QList<IndexedTranscript>> entries = index.transcripts(listing());
        EXPECT_TRUE(entries) << (entries ? "" : entries.error().message.toStdString());
        QStringList found;
        for (const IndexedTranscript &entry : entries.value_or(QList<IndexedTranscript>()))
            found.append(entry.transcript.title);
        found.sort();
        return found;
    }

    QStringList storedKeys() const
    {
        QFile stored(indexPath());
        EXPECT_TRUE(stored.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(stored.readAll()).object().keys();
    }

    QTemporaryDir m_folder;
    QStringList m_files;
    int m_listings = 0;
};

} // namespace

TEST_F(TranscriptSearchIndexTest, TheFirstListingDecodesEveryFileAndWritesTheIndex)
{
    write(QStringLiteral("a.quorvane.json"), QStringLiteral("Alpha"));
    write(QStringLiteral("b.quorvane.json"), QStringLiteral("Beta"));
    write(QStringLiteral("c.quorvane.json"), QStringLiteral("Gamma"));
    // An undecodable file is left out without failing the listing.
    m_files.append(file(QStringLiteral("broken.quorvane.json")));
    ASSERT_TRUE(writeFileAtomically(m_files.last(), "{ not json"));

    const auto run = newRun();
    EXPECT_EQ(titles(*run), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    QStringList expectedKeys{file(QStringLiteral("a.quorvane.json")), file(QStringLiteral("b.quorvane.json")),
                             file(QStringLiteral("c.quorvane.json"))};
    EXPECT_EQ(storedKeys(), expectedKeys);

    // Later listings of the run answer from memory.
    write(QStringLiteral("d.quorvane.json"), QStringLiteral("Delta"));
    EXPECT_EQ(titles(*run).size(), 3);
    EXPECT_EQ(m_listings, 1);
}

TEST_F(TranscriptSearchIndexTest, TheStoredFormHoldsTheFileURLTheWholeSecondAndTheLowerCasedSearchText)
{
    TranscriptDocument transcript = transcriptOf(QStringLiteral("/Meetings/Ünïcode Planning"), QStringLiteral("Q1 Review"));
    transcript.body = QStringLiteral("[00:00] Alice\nBUDGET İstanbul");
    SourceArtifact chat;
    chat.originalFileName = QStringLiteral("Chat.txt");
    chat.relativePath = QStringLiteral("Chat.txt");
    chat.snapshotAt = transcript.updatedAt;
    chat.entries = {SourceArtifactEntry{.id = QStringLiteral("1"), .timestamp = QStringLiteral("00:01"),
                                        .author = QStringLiteral("Bob"), .text = QStringLiteral("Hello")}};
    transcript.sourceArtifacts = {chat, chat};
    const QString path = file(QStringLiteral("My Meeting #1.quorvane.json"));
    ASSERT_TRUE(writeTranscriptFile(path, transcript));
    ASSERT_TRUE(setModificationTime(path, QDateTime(QDate(2026, 3, 2), QTime(10, 0, 5, 750), Qt::UTC)));
    m_files = {path};

    ASSERT_EQ(titles(*newRun()), QStringList{QStringLiteral("Q1 Review")});
    QFile stored(indexPath());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray bytes = stored.readAll();
    EXPECT_FALSE(bytes.contains('\n')) << "the index is written compact";
    const QJsonObject entry = QJsonDocument::fromJson(bytes).object().value(path).toObject();
    EXPECT_EQ(entry.keys(), (QStringList{QStringLiteral("normalizedSearchText"), QStringLiteral("sourceModifiedAt"),
                                         QStringLiteral("sourceURL"), QStringLiteral("transcript")}));
    EXPECT_EQ(entry[QStringLiteral("sourceURL")].toString(), QStringLiteral("file://") + m_folder.path()
                                                                 + QStringLiteral("/Transcripts/My%20Meeting%20%231.quorvane.json"));
    EXPECT_EQ(entry[QStringLiteral("sourceModifiedAt")].toString(), QStringLiteral("2026-03-02T10:00:05Z"));
    // The document as decoding gives it, its speaker colours brought in line with the body.
    EXPECT_EQ(entry[QStringLiteral("transcript")].toObject(), readTranscriptDocument(path).value().toJson());
    const QString artifactText = QStringLiteral("chat.txt\nchat.txt\n00:01\nbob\nhello");
    EXPECT_EQ(entry[QStringLiteral("normalizedSearchText")].toString(),
              QStringLiteral("q1 review\n/meetings/ünïcode planning\n[00:00] alice\nbudget i\u0307stanbul\n")
                  + artifactText + QLatin1Char('\n') + artifactText);

    // Without supporting files the text ends in a line feed.
    EXPECT_TRUE(IndexedTranscript::searchText(transcriptOf(QStringLiteral("/m"), QStringLiteral("T"))).endsWith('\n'));
}

// A second run reuses every entry whose file kept its date, compared to the whole second, and reads
// only the files that changed, appeared or went.
TEST_F(TranscriptSearchIndexTest, ALaterRunReusesUnchangedEntriesAndReadsChangedFilesAgain)
{
    write(QStringLiteral("kept.quorvane.json"), QStringLiteral("Kept"));
    write(QStringLiteral("changed.quorvane.json"), QStringLiteral("Changed"));
    write(QStringLiteral("gone.quorvane.json"), QStringLiteral("Gone"));
    const QDateTime fractional(QDate(2026, 3, 2), QTime(10, 0, 5, 750), Qt::UTC);
    for (const QString &path : m_files)
        ASSERT_TRUE(setModificationTime(path, fractional));
    EXPECT_EQ(titles(*newRun()).size(), 3);

    // The kept file is rewritten behind the index's back with its date restored, so only a reuse of the
    // stored entry still shows the old title.
    ASSERT_TRUE(writeTranscriptFile(file(QStringLiteral("kept.quorvane.json")),
                                    transcriptOf(QStringLiteral("/meetings/Kept"), QStringLiteral("Rewritten"))));
    ASSERT_TRUE(setModificationTime(file(QStringLiteral("kept.quorvane.json")), fractional.addMSecs(100)));
    write(QStringLiteral("changed.quorvane.json"), QStringLiteral("Changed again"));
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("gone.quorvane.json"))));
    m_files.removeAll(file(QStringLiteral("gone.quorvane.json")));
    write(QStringLiteral("new.quorvane.json"), QStringLiteral("New"));

    EXPECT_EQ(titles(*newRun()), (QStringList{QStringLiteral("Changed again"), QStringLiteral("Kept"), QStringLiteral("New")}));
    EXPECT_FALSE(storedKeys().contains(file(QStringLiteral("gone.quorvane.json"))));
    EXPECT_EQ(storedKeys().size(), 3);
}

TEST_F(TranscriptSearchIndexTest, AnIndexThatStillMatchesEveryFileIsNotRewritten)
{
    write(QStringLiteral("a.quorvane.json"), QStringLiteral("Alpha"));
    EXPECT_EQ(titles(*newRun()).size(), 1);
    const QString written = fileIdentity(indexPath()).value_or(QString());
    EXPECT_EQ(titles(*newRun()).size(), 1);
    EXPECT_EQ(fileIdentity(indexPath()).value_or(QString()), written);

    write(QStringLiteral("b.quorvane.json"), QStringLiteral("Beta"));
    EXPECT_EQ(titles(*newRun()).size(), 2);
    EXPECT_NE(fileIdentity(indexPath()).value_or(QString()), written);
}

TEST_F(TranscriptSearchIndexTest, ADamagedIndexFileCountsAsNoIndexAndIsReplaced)
{
    write(QStringLiteral("a.quorvane.json"), QStringLiteral("Alpha"));
    QJsonObject withBadEntry{{file(QStringLiteral("a.quorvane.json")), QJsonObject{{QStringLiteral("sourceURL"), 1}}}};
    const QByteArray damaged[] = {"not json at all", "[]", QJsonDocument(withBadEntry).toJson()};
    for (const QByteArray &contents : damaged) {
        SCOPED_TRACE(contents.toStdString());
        ASSERT_TRUE(writeFileAtomically(indexPath(), contents));
        EXPECT_EQ(titles(*newRun()), QStringList{QStringLiteral("Alpha")});
        EXPECT_EQ(storedKeys(), QStringList{file(QStringLiteral("a.quorvane.json"))});
    }

    // An empty archive writes an empty object.
    m_files.clear();
    EXPECT_TRUE(titles(*newRun()).isEmpty());
    EXPECT_EQ(readFileContents(indexPath()).value_or(QByteArray()), QByteArray("{}"));
}

TEST_F(TranscriptSearchIndexTest, ListingAndDateFailuresReachTheCallerAndTheNextCallTriesAgain)
{
    write(QStringLiteral("a.quorvane.json"), QStringLiteral("Alpha"));
    const auto run = newRun();
    const Result<QList<IndexedTranscript>> failedListing =
        run->transcripts([]() -> Result<QStringList> { return std::unexpected(Error::fileSystem(QStringLiteral("denied"))); });
    ASSERT_FALSE(failedListing);
    EXPECT_EQ(failedListing.error().message, QStringLiteral("denied"));

    m_files.append(file(QStringLiteral("vanished.quorvane.json")));
    const Result<QList<IndexedTranscript>> missingFile = run->transcripts(listing());
    ASSERT_FALSE(missingFile);
    EXPECT_EQ(missingFile.error().kind, Error::Kind::FileSystem);
    EXPECT_FALSE(QFileInfo::exists(indexPath()));

    m_files.removeLast();
    EXPECT_EQ(titles(*run), QStringList{QStringLiteral("Alpha")});
}

TEST_F(TranscriptSearchIndexTest, UpsertsWaitForTheNextRemovalOrRunToReachTheFile)
{
    write(QStringLiteral("a.quorvane.json"), QStringLiteral("Alpha"));
    const auto run = newRun();
    EXPECT_EQ(titles(*run).size(), 1);

    write(QStringLiteral("b.quorvane.json"), QStringLiteral("Beta"));
    ASSERT_TRUE(run->upsert(transcriptOf(QStringLiteral("/meetings/Beta"), QStringLiteral("Beta")),
                            file(QStringLiteral("b.quorvane.json"))));
    EXPECT_EQ(titles(*run), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    EXPECT_EQ(m_listings, 1);
    EXPECT_EQ(storedKeys().size(), 1);

    // Removing a path without an entry still writes what the run holds.
    ASSERT_TRUE(run->remove(file(QStringLiteral("never.quorvane.json"))));
    EXPECT_EQ(storedKeys().size(), 2);

    // An upsert of a file that cannot be dated changes nothing.
    EXPECT_FALSE(run->upsert(transcriptOf(QStringLiteral("/meetings/X"), QStringLiteral("X")),
                             file(QStringLiteral("missing.quorvane.json"))));
    EXPECT_EQ(titles(*run).size(), 2);
}

// A run whose first index operation is an update still compares the index with the folder at its first
// listing, so the transcripts of earlier runs are all there.
TEST_F(TranscriptSearchIndexTest, ARunThatStartsWithAnUpdateStillReconcilesAtItsFirstListing)
{
    write(QStringLiteral("a.quorvane.json"), QStringLiteral("Alpha"));
    write(QStringLiteral("b.quorvane.json"), QStringLiteral("Beta"));
    write(QStringLiteral("c.quorvane.json"), QStringLiteral("Gamma"));
    EXPECT_EQ(titles(*newRun()).size(), 3);
    write(QStringLiteral("d.quorvane.json"), QStringLiteral("Delta")); // added while no run was watching

    const auto upsertFirst = newRun();
    write(QStringLiteral("e.quorvane.json"), QStringLiteral("Epsilon"));
    ASSERT_TRUE(upsertFirst->upsert(transcriptOf(QStringLiteral("/meetings/Epsilon"), QStringLiteral("Epsilon")),
                                    file(QStringLiteral("e.quorvane.json"))));
    EXPECT_EQ(titles(*upsertFirst), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Delta"),
                                                 QStringLiteral("Epsilon"), QStringLiteral("Gamma")}));

    const auto removeFirst = newRun();
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("a.quorvane.json"))));
    m_files.removeAll(file(QStringLiteral("a.quorvane.json")));
    ASSERT_TRUE(removeFirst->remove(file(QStringLiteral("a.quorvane.json"))));
    write(QStringLiteral("f.quorvane.json"), QStringLiteral("Phi"));
    EXPECT_EQ(titles(*removeFirst), (QStringList{QStringLiteral("Beta"), QStringLiteral("Delta"), QStringLiteral("Epsilon"),
                                                 QStringLiteral("Gamma"), QStringLiteral("Phi")}));
}
