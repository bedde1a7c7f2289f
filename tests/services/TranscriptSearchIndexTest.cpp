#include "services/TranscriptSearchIndex.h"

#include "TranscriptBuilders.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptSearch.h"
#include "services/TranscriptStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Each index instance stands for one run of the application over the same archive folder.
class TranscriptSearchIndexTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString file(const QString &name) const { return m_folder.filePath(QStringLiteral("Transcripts/") + name); }
    QString indexPath() const { return m_folder.filePath(TranscriptSearchIndex::fileName); }

    // Writes a transcript file as an earlier moment wrote it: each write a second later than the one before,
    // all before any run of the test (an index trusts no file changed in the second it was written, or later).
    void write(const QString &name, const QString &title)
    {
        m_files.removeAll(file(name));
        m_files.append(file(name));
        ASSERT_TRUE(writeTranscriptFile(file(name), transcriptOf(QStringLiteral("/meetings/") + title, title)));
        ASSERT_TRUE(setModificationTime(file(name), QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC).addSecs(++m_writes)));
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
            found.append(entry.transcript().title);
        found.sort();
        return found;
    }

    QStringList storedKeys() const
    {
        QFile stored(indexPath());
        EXPECT_TRUE(stored.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(stored.readAll()).object().keys();
    }

    // A build of the index on a thread of its own, held inside its listing until `released` counts down; returns
    // once the build is there.
    std::thread heldBuild(TranscriptSearchIndex &index, std::latch &listing, std::latch &released)
    {
        std::thread build([&] {
            (void)index.transcripts([&]() -> Result<QStringList> {
                listing.count_down();
                released.wait();
                return m_files;
            });
        });
        listing.wait();
        return build;
    }

    QTemporaryDir m_folder;
    QStringList m_files;
    int m_listings = 0;
    int m_writes = 0;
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
// A transcript of many megabytes is indexed a piece of its body at a time: what reaches the index file, and the
// runs a search narrows by, are what the whole text gives, also where lower-casing changes a text's length.
TEST_F(TranscriptSearchIndexTest, ALongTranscriptIsStoredAndSearchedAsItsWholeTextWouldBe)
{
    TranscriptDocument transcript = transcriptOf(QStringLiteral("/meetings/Offsite"), QStringLiteral("Offsite"));
    QString body;
    for (int turn = 0; body.size() < 3'000'000; ++turn)
        body += QStringLiteral("[%1:00] Speaker %2\nİSTANBUL CAFE\u0301 \"Budget\" \\n %3\n\n").arg(turn).arg(turn % 3).arg(turn);
    body += QStringLiteral("[99:00] Speaker 1\nZephyr closes the day");
    transcript.body = body;
    const QString path = file(QStringLiteral("offsite.quorvane.json"));
    ASSERT_TRUE(writeTranscriptFile(path, transcript));
    ASSERT_TRUE(setModificationTime(path, QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC)));
    m_files = {path};

    const auto run = newRun();
    const Result<QList<SearchCandidate>> found = run->candidates(listing(), QStringLiteral("zephyr"));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1);
    EXPECT_EQ(run->candidates(listing(), QStringLiteral("i\u0307st")).value().size(), 1);
    EXPECT_TRUE(run->candidates(listing(), QStringLiteral("zephyrs")).value().isEmpty());

    QFile stored(indexPath());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QJsonObject entry = QJsonDocument::fromJson(stored.readAll()).object().value(path).toObject();
    const TranscriptDocument read = readTranscriptDocument(path).value();
    EXPECT_EQ(entry[QStringLiteral("transcript")].toObject(), read.toJson());
    EXPECT_EQ(entry[QStringLiteral("normalizedSearchText")].toString(), IndexedTranscript::searchText(read));
}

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

    // A link to itself has a date that cannot be read, though something is there.
    const QString loop = file(QStringLiteral("loop.quorvane.json"));
    ASSERT_TRUE(QFile::link(loop, loop));
    m_files.append(loop);
    const Result<QList<IndexedTranscript>> undatedFile = run->transcripts(listing());
    ASSERT_FALSE(undatedFile);
    EXPECT_EQ(undatedFile.error().kind, Error::Kind::FileSystem);
    EXPECT_FALSE(QFileInfo::exists(indexPath()));

    m_files.removeLast();
    EXPECT_EQ(titles(*run), QStringList{QStringLiteral("Alpha")});
}

// A transcript removed between the listing of the archive and the reading of its date is left out, as the
// next listing would leave it out, and its stored entry goes with it; counts, searches and saves go on.
TEST_F(TranscriptSearchIndexTest, AFileRemovedAfterTheListingIsLeftOut)
{
    write(QStringLiteral("a.quorvane.json"), QStringLiteral("Alpha"));
    write(QStringLiteral("b.quorvane.json"), QStringLiteral("Beta"));
    EXPECT_EQ(titles(*newRun()).size(), 2);
    write(QStringLiteral("c.quorvane.json"), QStringLiteral("Gamma"));

    const TranscriptSearchIndex::FileListing removingAfterListing = [this]() -> Result<QStringList> {
        const QStringList listed = m_files;
        for (const QString &name : {QStringLiteral("b.quorvane.json"), QStringLiteral("c.quorvane.json")}) {
            EXPECT_TRUE(QFile::remove(file(name)));
            m_files.removeAll(file(name));
        }
        return listed;
    };
    const Result<QList<IndexedTranscript>> entries = newRun()->transcripts(removingAfterListing);
    ASSERT_TRUE(entries) << entries.error().message.toStdString();
    ASSERT_EQ(entries->size(), 1);
    EXPECT_EQ(entries->first().transcript().title, QStringLiteral("Alpha"));
    EXPECT_EQ(storedKeys(), QStringList{file(QStringLiteral("a.quorvane.json"))});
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

    // Removing a path without an entry still writes what the run holds: the upserted document's search text
    // with it, though nothing had asked for it yet.
    ASSERT_TRUE(run->remove(file(QStringLiteral("never.quorvane.json"))));
    EXPECT_EQ(storedKeys().size(), 2);
    QFile stored(indexPath());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QJsonObject beta =
        QJsonDocument::fromJson(stored.readAll()).object().value(file(QStringLiteral("b.quorvane.json"))).toObject();
    EXPECT_EQ(beta[QStringLiteral("normalizedSearchText")].toString(),
              IndexedTranscript::searchText(transcriptOf(QStringLiteral("/meetings/Beta"), QStringLiteral("Beta"))));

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

// A reused entry keeps only the place of its document in the index file until it is used; what it decodes
// to then is exactly what the build had, whatever the strings hold, and a later write copies it as stored.
// The window asks for the generation after every save; a build on a worker holds the index for as long as it
// decodes the archive, and must not hold the window as long.
TEST_F(TranscriptSearchIndexTest, TheFileSetGenerationAnswersWhileABuildRuns)
{
    write(QStringLiteral("weekly.quorvane.json"), QStringLiteral("Weekly"));
    const std::unique_ptr<TranscriptSearchIndex> index = newRun();
    const quint64 before = index->fileSetGeneration();
    std::latch listing(1);
    std::latch released(1);
    std::thread build = heldBuild(*index, listing, released);
    std::future<quint64> generation = std::async(std::launch::async, [&] { return index->fileSetGeneration(); });
    const bool answered = generation.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    released.count_down();
    build.join();
    EXPECT_TRUE(answered) << "the generation waited for the build";
    EXPECT_EQ(generation.get(), before);
    EXPECT_GT(index->fileSetGeneration(), before) << "the build found a new file";
}

TEST_F(TranscriptSearchIndexTest, AReusedEntryDecodesToWhatTheBuildHadAndIsWrittenBackAsStored)
{
    TranscriptDocument tricky = transcriptOf(QStringLiteral("/meetings/Ünïcode \"quoted\" \\ 😀"), QStringLiteral("Say \"}\\\" ü"));
    tricky.body = QStringLiteral("[00:00] Alice\n\"}],\\\u00e9\U0001F600\t\u0001end");
    const QString trickyPath = file(QStringLiteral("Ünïcode \"quoted\" \\ 😀.quorvane.json"));
    ASSERT_TRUE(writeTranscriptFile(trickyPath, tricky));
    m_files.append(trickyPath);
    write(QStringLiteral("plain.quorvane.json"), QStringLiteral("Plain"));
    write(QStringLiteral("zeta.quorvane.json"), QStringLiteral("Zeta"));
    // Whole seconds, so that the built entries' dates equal the stored ones.
    for (const QString &path : m_files)
        ASSERT_TRUE(setModificationTime(path, QDateTime(QDate(2026, 3, 2), QTime(10, 0, 5), Qt::UTC)));

    const auto byPath = [this](TranscriptSearchIndex &index) {
        QHash<QString, IndexedTranscript> entries;
        for (const IndexedTranscript &entry : index.transcripts(listing()).value_or(QList<IndexedTranscript>()))
            entries.insert(entry.sourceURL, entry);
        return entries;
    };
    const QHash<QString, IndexedTranscript> built = byPath(*newRun());
    ASSERT_EQ(built.size(), 3);
    ASSERT_EQ(built.value(trickyPath).transcript().title, tricky.title);
    // Every file changes behind the index with its date kept, so only reused entries still show the build's.
    for (const QString &path : m_files) {
        ASSERT_TRUE(writeTranscriptFile(path, transcriptOf(QStringLiteral("/meetings/Other"), QStringLiteral("Other"))));
        ASSERT_TRUE(setModificationTime(path, QDateTime(QDate(2026, 3, 2), QTime(10, 0, 5), Qt::UTC)));
    }
    const QHash<QString, IndexedTranscript> reused = byPath(*newRun());
    EXPECT_EQ(reused, built);

    // A new file makes the next run write the index again, the unused entries as they were stored; the file
    // still reads as the JSON writer writes it: compact, keys sorted, strings escaped its way.
    const QJsonObject before = QJsonDocument::fromJson(readFileContents(indexPath()).value_or(QByteArray())).object();
    write(QStringLiteral("new.quorvane.json"), QStringLiteral("New"));
    EXPECT_EQ(titles(*newRun()).size(), 4);
    const QByteArray rewritten = readFileContents(indexPath()).value_or(QByteArray());
    EXPECT_EQ(QJsonDocument::fromJson(rewritten).toJson(QJsonDocument::Compact), rewritten);
    const QJsonObject after = QJsonDocument::fromJson(rewritten).object();
    for (const QString &path : before.keys())
        EXPECT_EQ(after.value(path), before.value(path)) << path.toStdString();
    EXPECT_EQ(byPath(*newRun()).value(trickyPath), built.value(trickyPath));
}

// The index file a run reused stays open until its entries are decoded: they read what it held, whatever has
// replaced it since.
TEST_F(TranscriptSearchIndexTest, AReusedEntryReadsTheIndexFileItCameFromAfterThatIsReplaced)
{
    write(QStringLiteral("a.quorvane.json"), QStringLiteral("Alpha"));
    write(QStringLiteral("b.quorvane.json"), QStringLiteral("Beta"));
    EXPECT_EQ(titles(*newRun()).size(), 2);
    const QList<IndexedTranscript> reused = newRun()->transcripts(listing()).value_or(QList<IndexedTranscript>());
    ASSERT_EQ(reused.size(), 2);

    // Both files change behind the index with their dates kept, and a later run writes the index file anew.
    for (const QString &name : {QStringLiteral("a.quorvane.json"), QStringLiteral("b.quorvane.json")}) {
        const QDateTime date = QFileInfo(file(name)).lastModified().toUTC();
        ASSERT_TRUE(writeTranscriptFile(file(name), transcriptOf(QStringLiteral("/meetings/Other"), QStringLiteral("Other"))));
        ASSERT_TRUE(setModificationTime(file(name), date));
    }
    ASSERT_TRUE(newRun()->remove(file(QStringLiteral("a.quorvane.json"))));
    ASSERT_TRUE(QFile::remove(indexPath()));

    QStringList decoded;
    for (const IndexedTranscript &entry : reused)
        decoded.append(entry.transcript().title);
    decoded.sort();
    EXPECT_EQ(decoded, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
}

// One decoding, whichever copy in whichever thread asks first.
// Copies of a reused entry share one check of its stored form, made by whichever thread uses it first; every
// thread then decodes the same document from the index file, nothing of it being kept in memory.
TEST_F(TranscriptSearchIndexTest, CopiesOfAReusedEntryDecodeTheSameDocumentOnEveryThread)
{
    write(QStringLiteral("a.quorvane.json"), QStringLiteral("Alpha"));
    EXPECT_EQ(titles(*newRun()).size(), 1);
    const QList<IndexedTranscript> entries = newRun()->transcripts(listing()).value_or(QList<IndexedTranscript>());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_FALSE(entries.first().heldTranscript()) << "a reused entry is not held before its first use";

    constexpr int threadCount = 8;
    std::latch start(threadCount);
    std::vector<TranscriptDocument> seen(threadCount);
    std::vector<QString> searchTexts(threadCount);
    std::vector<std::thread> threads;
    for (int index = 0; index < threadCount; ++index) {
        threads.emplace_back([&, index, copy = entries.first()] {
            start.arrive_and_wait();
            seen[index] = copy.transcript();
            searchTexts[index] = copy.normalizedSearchText();
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    const TranscriptDocument expected = readTranscriptDocument(file(QStringLiteral("a.quorvane.json"))).value();
    for (int index = 0; index < threadCount; ++index) {
        EXPECT_EQ(seen[index], expected);
        EXPECT_EQ(searchTexts[index], IndexedTranscript::searchText(expected));
    }
    EXPECT_EQ(entries.first().heldTranscript(), expected) << "once checked, it is held in its stored form";
}

// A stored document that does not decode counts for nothing, as a damaged index file does: the entry reads
// its file instead, and when that fails too it is left out of search and counts and of the next index file.
TEST_F(TranscriptSearchIndexTest, AStoredDocumentThatDoesNotDecodeIsReadFromItsFile)
{
    write(QStringLiteral("a.quorvane.json"), QStringLiteral("Alpha"));
    write(QStringLiteral("b.quorvane.json"), QStringLiteral("Beta"));
    write(QStringLiteral("c.quorvane.json"), QStringLiteral("Gamma"));
    EXPECT_EQ(titles(*newRun()).size(), 3);

    // The index file stays well-formed JSON; only the documents of a and b no longer decode.
    QJsonObject stored = QJsonDocument::fromJson(readFileContents(indexPath()).value_or(QByteArray())).object();
    for (const QString &name : {QStringLiteral("a.quorvane.json"), QStringLiteral("b.quorvane.json")}) {
        QJsonObject entry = stored.value(file(name)).toObject();
        QJsonObject transcript = entry.value(QStringLiteral("transcript")).toObject();
        transcript.insert(QStringLiteral("origin"), QStringLiteral("unknown"));
        entry.insert(QStringLiteral("transcript"), transcript);
        stored.insert(file(name), entry);
    }
    ASSERT_TRUE(writeFileAtomically(indexPath(), QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    // Both files change behind the index with their dates kept, so their entries are still reused: a now
    // holds another title, b no longer decodes.
    for (const auto &[name, contents] : {std::pair{QStringLiteral("a.quorvane.json"), QByteArray()},
                                         std::pair{QStringLiteral("b.quorvane.json"), QByteArray("{ not json")}}) {
        const QDateTime date = QFileInfo(file(name)).lastModified().toUTC();
        if (contents.isEmpty())
            ASSERT_TRUE(writeTranscriptFile(file(name), transcriptOf(QStringLiteral("/meetings/Alpha"), QStringLiteral("Alpha again"))));
        else
            ASSERT_TRUE(writeFileAtomically(file(name), contents));
        ASSERT_TRUE(setModificationTime(file(name), date));
    }

    // The runs of characters stored beside the index would stand for the documents in counts and searches:
    // without them, the store leaves the entry that nothing decodes out of its count.
    ASSERT_TRUE(QFile::remove(m_folder.filePath(TranscriptSearchIndex::gramsFileName)));
    EXPECT_EQ(TranscriptStore(m_folder.path()).search().savedTranscriptCount().value_or(-1), 2);

    const auto run = newRun();
    const QList<IndexedTranscript> entries = run->transcripts(listing()).value_or(QList<IndexedTranscript>());
    // b keeps no entry that decodes (the count's run already stored the index without it).
    QStringList decoded;
    for (const IndexedTranscript &entry : entries) {
        if (entry.isDecodable())
            decoded.append(entry.transcript().title + entry.sourceURL.right(15));
    }
    decoded.sort();
    EXPECT_EQ(decoded, (QStringList{QStringLiteral("Alpha againa.quorvane.json"), QStringLiteral("Gammac.quorvane.json")}));

    // The next write stores what the file gave, and drops what nothing gave.
    ASSERT_TRUE(run->remove(file(QStringLiteral("never.quorvane.json"))));
    stored = QJsonDocument::fromJson(readFileContents(indexPath()).value_or(QByteArray())).object();
    EXPECT_EQ(stored.keys(), (QStringList{file(QStringLiteral("a.quorvane.json")), file(QStringLiteral("c.quorvane.json"))}));
    EXPECT_EQ(stored.value(file(QStringLiteral("a.quorvane.json"))).toObject().value(QStringLiteral("transcript")).toObject().value(QStringLiteral("title")),
              QStringLiteral("Alpha again"));
}

TEST_F(TranscriptSearchIndexTest, AnIndexFileCutShortOrWithABadEntryIsReplacedWhole)
{
    write(QStringLiteral("a.quorvane.json"), QStringLiteral("Alpha"));
    write(QStringLiteral("b.quorvane.json"), QStringLiteral("Beta"));
    EXPECT_EQ(titles(*newRun()).size(), 2);
    const QByteArray good = readFileContents(indexPath()).value_or(QByteArray());
    const QJsonObject goodObject = QJsonDocument::fromJson(good).object();
    const QString a = file(QStringLiteral("a.quorvane.json"));
    const auto withEntryOfA = [&](const char *key, const QJsonValue &value) {
        QJsonObject object = goodObject;
        QJsonObject entry = object.value(a).toObject();
        if (value.isUndefined())
            entry.remove(QLatin1String(key));
        else
            entry.insert(QLatin1String(key), value);
        object.insert(a, entry);
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    };

    const QByteArray damaged[] = {
        good.first(good.size() / 2),
        good.first(good.size() - 1),
        good + "{}",
        withEntryOfA("sourceModifiedAt", QStringLiteral("yesterday")),
        withEntryOfA("sourceModifiedAt", QJsonValue::Null),
        withEntryOfA("sourceURL", QStringLiteral("relative/a.quorvane.json")),
        withEntryOfA("normalizedSearchText", QJsonValue::Undefined),
        withEntryOfA("transcript", QStringLiteral("not an object")),
    };
    for (const QByteArray &contents : damaged) {
        SCOPED_TRACE(contents.right(200).toStdString());
        ASSERT_TRUE(writeFileAtomically(indexPath(), contents));
        EXPECT_EQ(titles(*newRun()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        EXPECT_EQ(QJsonDocument::fromJson(readFileContents(indexPath()).value_or(QByteArray())).object(), goodObject);
    }
}

// The index is a cache that anyone able to write the archive could have edited. An entry stands only for the
// transcript file it is stored under, so the store never writes a document where an edited entry points.
TEST_F(TranscriptSearchIndexTest, AnEntryForAnotherFileThanItsOwnIsDropped)
{
    write(QStringLiteral("plan.quorvane.json"), QStringLiteral("Plan"));
    EXPECT_EQ(titles(*newRun()).size(), 1);
    const QString plan = file(QStringLiteral("plan.quorvane.json"));
    const QJsonObject built = QJsonDocument::fromJson(readFileContents(indexPath()).value_or(QByteArray())).object();
    const QString victim = m_folder.filePath(QStringLiteral("victim.txt"));
    const QString victimURL = QUrl::fromLocalFile(victim).toString();

    QJsonObject pointingElsewhere = built;
    QJsonObject entry = built.value(plan).toObject();
    entry.insert(QStringLiteral("sourceURL"), victimURL);
    pointingElsewhere.insert(plan, entry);
    QJsonObject outsideTheListing = built;
    outsideTheListing.insert(victim, entry);
    const std::pair<const char *, QJsonObject> edited[] = {{"an entry naming another file", pointingElsewhere},
                                                          {"an entry for a file that is no transcript", outsideTheListing}};
    for (const auto &[name, index] : edited) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(writeFileAtomically(victim, "not the archive's"));
        ASSERT_TRUE(writeFileAtomically(indexPath(), QJsonDocument(index).toJson(QJsonDocument::Compact)));
        const TranscriptStore store(m_folder.path());
        EXPECT_EQ(store.transcripts().save(transcriptOf(QStringLiteral("/meetings/Plan"), QStringLiteral("Plan saved"))).value_or(QString()),
                  plan);
        EXPECT_EQ(readFileContents(victim).value_or(QByteArray()), QByteArray("not the archive's"));
        EXPECT_EQ(storedKeys(), QStringList{plan});
        EXPECT_FALSE(readFileContents(indexPath()).value_or(QByteArray()).contains(victimURL.toUtf8()));
    }
}

// Dates are compared at whole seconds, as stored. A transcript saved again within the second in which the index
// file was written keeps its entry's date with other content: the next run reads it again, and the runs after
// that reuse what it read.
TEST_F(TranscriptSearchIndexTest, AFileChangedInTheSecondTheIndexWasWrittenIsReadAgain)
{
    const QDateTime second(QDate(2026, 3, 2), QTime(10, 0, 5), Qt::UTC);
    const QString plan = file(QStringLiteral("plan.quorvane.json"));
    const auto saveAt = [&](const QString &title, int millisecond) {
        ASSERT_TRUE(writeTranscriptFile(plan, transcriptOf(QStringLiteral("/meetings/Plan"), title)));
        ASSERT_TRUE(setModificationTime(plan, second.addMSecs(millisecond)));
    };
    m_files = {plan};
    saveAt(QStringLiteral("First"), 100);
    EXPECT_EQ(titles(*newRun()), QStringList{QStringLiteral("First")});
    ASSERT_TRUE(setModificationTime(indexPath(), second.addMSecs(500)));
    saveAt(QStringLiteral("Second"), 900);

    EXPECT_EQ(titles(*newRun()), QStringList{QStringLiteral("Second")});
    const Result<QList<TranscriptSearchResult>> found =
        TranscriptStore(m_folder.path()).search().searchTranscripts(QStringLiteral("second"), std::nullopt);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 1);

    // The index file is newer now, so the entry is trusted again: a change behind its back with the date kept
    // goes unseen.
    saveAt(QStringLiteral("Behind the index"), 900);
    EXPECT_EQ(titles(*newRun()), QStringList{QStringLiteral("Second")});
}

// The index file is only a cache: when it cannot be written, listing, counting, searching and saving answer
// from memory, and a later listing writes it.
TEST_F(TranscriptSearchIndexTest, AnIndexFileThatCannotBeWrittenFailsNothing)
{
    write(QStringLiteral("a.quorvane.json"), QStringLiteral("Alpha"));
    // A folder where the index file goes: no write can replace it.
    ASSERT_TRUE(QDir().mkpath(indexPath() + QStringLiteral("/blocked")));
    const TranscriptStore store(m_folder.path());
    EXPECT_EQ(store.search().savedTranscriptCount().value_or(-1), 1);
    EXPECT_EQ(store.search().searchTranscripts(QStringLiteral("alpha"), std::nullopt).value_or(QList<TranscriptSearchResult>()).size(), 1);
    const Result<QString> saved = store.transcripts().save(transcriptOf(QStringLiteral("/notes/Beta"), QStringLiteral("Beta")));
    ASSERT_TRUE(saved) << saved.error().message.toStdString();
    EXPECT_EQ(store.search().savedTranscriptCount().value_or(-1), 2);
    EXPECT_TRUE(QFileInfo(indexPath()).isDir());

    ASSERT_TRUE(QDir(indexPath()).removeRecursively());
    EXPECT_EQ(store.search().savedTranscriptCount().value_or(-1), 2);
    EXPECT_EQ(storedKeys(), (QStringList{m_folder.filePath(QStringLiteral("Beta.quorvane.json")), file(QStringLiteral("a.quorvane.json"))}));
}

// Archive search takes a transcript's document from the index instead of its file only while the index holds
// it decoded already and the file is still dated as it was when the document was taken; anything else is read
// from the file, and the index decodes nothing for the asking.
TEST_F(TranscriptSearchIndexTest, AHeldDocumentIsGivenOnlyWhileItsFileIsAsItWasAndNothingIsDecodedForIt)
{
    const QString alpha = QStringLiteral("alpha.quorvane.json");
    const QString beta = QStringLiteral("beta.quorvane.json");
    const QString saved = QStringLiteral("saved.quorvane.json");
    write(alpha, QStringLiteral("Alpha"));
    write(beta, QStringLiteral("Beta"));
    write(saved, QStringLiteral("Saved"));
    const auto heldTitle = [this](TranscriptSearchIndex &index, const QString &name) {
        const std::optional<TranscriptDocument> held = index.heldTranscript(file(name));
        return held ? held->title : QStringLiteral("(read from the file)");
    };
    const QString fromFile = QStringLiteral("(read from the file)");

    const auto run = newRun();
    EXPECT_EQ(heldTitle(*run, alpha), fromFile) << "nothing is held before the first listing";
    EXPECT_EQ(titles(*run).size(), 3);
    EXPECT_EQ(heldTitle(*run, alpha), QStringLiteral("Alpha"));
    EXPECT_EQ(heldTitle(*run, QStringLiteral("unknown.quorvane.json")), fromFile);

    // Rewritten behind the index's back a millisecond later: the date tells, to the file system's precision.
    const QDateTime betaDate = fileModificationDate(file(beta)).value();
    ASSERT_TRUE(writeTranscriptFile(file(beta), transcriptOf(QStringLiteral("/meetings/Beta"), QStringLiteral("Beta 2"))));
    ASSERT_TRUE(setModificationTime(file(beta), betaDate.addMSecs(1)));
    EXPECT_EQ(heldTitle(*run, beta), fromFile);

    // A save is held as saved; a file removed since is not.
    ASSERT_TRUE(writeTranscriptFile(file(saved), transcriptOf(QStringLiteral("/meetings/Saved"), QStringLiteral("Saved 2"))));
    ASSERT_TRUE(run->upsert(transcriptOf(QStringLiteral("/meetings/Saved"), QStringLiteral("Saved 2")), file(saved)));
    EXPECT_EQ(heldTitle(*run, saved), QStringLiteral("Saved 2"));
    ASSERT_TRUE(QFile::remove(file(alpha)));
    EXPECT_EQ(heldTitle(*run, alpha), fromFile);

    // A later run's entries from the index file are held once something decoded them, and not before.
    m_files.removeAll(file(alpha));
    ASSERT_TRUE(setModificationTime(file(saved), QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC)));
    ASSERT_TRUE(setModificationTime(file(beta), QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC)));
    EXPECT_EQ(newRun()->transcripts(listing()).value().size(), 2);
    const auto laterRun = newRun();
    ASSERT_TRUE(laterRun->candidates(listing(), QStringLiteral("beta")));
    EXPECT_EQ(heldTitle(*laterRun, beta), fromFile);
    EXPECT_EQ(titles(*laterRun), (QStringList{QStringLiteral("Beta 2"), QStringLiteral("Saved 2")}));
    EXPECT_EQ(heldTitle(*laterRun, beta), QStringLiteral("Beta 2"));
    ASSERT_TRUE(setModificationTime(file(beta), QDateTime(QDate(2026, 3, 2), QTime(10, 0, 1), Qt::UTC)));
    EXPECT_EQ(heldTitle(*laterRun, beta), fromFile);
}

// A first build reads every transcript of the archive; saves, removals and looks at held documents made
// meanwhile, some of them on the window's thread, answer at once, and the build's result keeps what they did.
TEST_F(TranscriptSearchIndexTest, SavesRemovalsAndHeldDocumentsDoNotWaitForABuildThatKeepsWhatTheyDid)
{
    const QString alpha = QStringLiteral("alpha.quorvane.json");
    const QString beta = QStringLiteral("beta.quorvane.json");
    const QString saved = QStringLiteral("saved.quorvane.json");
    write(alpha, QStringLiteral("Alpha"));
    write(beta, QStringLiteral("Beta"));
    const std::unique_ptr<TranscriptSearchIndex> index = newRun();
    std::latch listing(1);
    std::latch released(1);
    std::thread build = heldBuild(*index, listing, released);
    std::future<bool> meanwhile = std::async(std::launch::async, [&] {
        // Saved during the build: the listing it took does not name it yet.
        const TranscriptDocument savedDocument = transcriptOf(QStringLiteral("/meetings/Saved"), QStringLiteral("Saved"));
        const bool upserted = writeTranscriptFile(file(saved), savedDocument)
            && index->upsert(savedDocument, file(saved)).has_value();
        const bool held = index->heldTranscript(file(saved)).has_value();
        // Dropped during the build, which has listed its file and will read it.
        const bool removed = index->remove(file(beta)).has_value();
        return upserted && !held && removed;
    });
    const bool answered = meanwhile.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    released.count_down();
    build.join();
    ASSERT_TRUE(answered) << "an update waited for the build";
    EXPECT_TRUE(meanwhile.get()) << "nothing is held before the first listing, and the updates succeed";

    m_files.append(file(saved));
    EXPECT_EQ(titles(*index), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Saved")}));
    EXPECT_EQ(m_listings, 0) << "the build's result answers without listing the archive again";
    EXPECT_EQ(index->heldTranscript(file(saved)).value().title, QStringLiteral("Saved"));
    QStringList stored = storedKeys();
    stored.sort();
    EXPECT_EQ(stored, (QStringList{file(alpha), file(saved)})) << "the build wrote what the updates left";
}

// A build keeps no document in memory once the index file holds it: every entry it wrote reads its document and
// search text from that file from then on (so a change made in the file in place shows), and still counts as
// read in this run, held to its file's precise date.
TEST_F(TranscriptSearchIndexTest, EntriesABuildWroteReadTheirDocumentsFromTheIndexFileAfterwards)
{
    write(QStringLiteral("a.quorvane.json"), QStringLiteral("Alpha"));
    write(QStringLiteral("b.quorvane.json"), QStringLiteral("Beta"));
    const auto run = newRun();
    ASSERT_EQ(titles(*run), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));

    QFile stored(indexPath());
    ASSERT_TRUE(stored.open(QIODevice::ReadWrite));
    QByteArray content = stored.readAll();
    ASSERT_EQ(content.count("Alpha"), 2) << "the title and the folder path";
    ASSERT_EQ(content.count("alpha"), 2) << "the search text's title and folder path";
    content.replace("Alpha", "Omega").replace("alpha", "omega");
    ASSERT_TRUE(stored.seek(0));
    ASSERT_EQ(stored.write(content), content.size());
    stored.close();

    EXPECT_EQ(titles(*run), (QStringList{QStringLiteral("Beta"), QStringLiteral("Omega")}));
    const std::optional<TranscriptDocument> held = run->heldTranscript(file(QStringLiteral("a.quorvane.json")));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->title, QStringLiteral("Omega"));
    const Result<QList<IndexedTranscript>> entries = run->transcripts(listing());
    ASSERT_TRUE(entries);
    const auto omega = std::ranges::find(*entries, file(QStringLiteral("a.quorvane.json")), &IndexedTranscript::sourceURL);
    ASSERT_NE(omega, entries->end());
    EXPECT_TRUE(omega->normalizedSearchText().contains(QStringLiteral("omega")));
}

// Counting and listing run after every save; a saved transcript's summary is what its save knew, so neither
// decodes the whole document again once the index file holds it (a change made in that file in place shows in
// the document, not in the summary).
TEST_F(TranscriptSearchIndexTest, ASavedTranscriptIsCountedFromWhatItsSaveKnew)
{
    write(QStringLiteral("a.quorvane.json"), QStringLiteral("Alpha"));
    const auto run = newRun();
    ASSERT_EQ(titles(*run), QStringList{QStringLiteral("Alpha")});
    const QString saved = file(QStringLiteral("saved.quorvane.json"));
    const TranscriptDocument savedDocument = transcriptOf(QStringLiteral("/meetings/Saved"), QStringLiteral("Saved"));
    ASSERT_TRUE(writeTranscriptFile(saved, savedDocument));
    ASSERT_TRUE(run->upsert(savedDocument, saved));
    m_files.append(saved);
    // A removal writes the index file, the save with it.
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("a.quorvane.json"))));
    m_files.removeFirst();
    ASSERT_TRUE(run->remove(file(QStringLiteral("a.quorvane.json"))));
    ASSERT_EQ(storedKeys(), QStringList{saved});

    QFile stored(indexPath());
    ASSERT_TRUE(stored.open(QIODevice::ReadWrite));
    QByteArray content = stored.readAll();
    content.replace("Saved", "Omega");
    ASSERT_TRUE(stored.seek(0));
    ASSERT_EQ(stored.write(content), content.size());
    stored.close();

    const Result<QList<IndexedTranscript>> entries = run->transcripts(listing());
    ASSERT_TRUE(entries);
    const auto entry = std::ranges::find(*entries, saved, &IndexedTranscript::sourceURL);
    ASSERT_NE(entry, entries->end());
    EXPECT_EQ(entry->transcript().title, QStringLiteral("Omega")) << "the document is read from the index file";
    ASSERT_TRUE(entry->summaryIfKnown());
    EXPECT_EQ(entry->summaryIfKnown()->title, QStringLiteral("Saved"));
    EXPECT_EQ(entry->summary()->title, QStringLiteral("Saved"));
}

namespace {

QStringList keysOf(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

} // namespace

// A run that finds a few transcripts changed or gone writes those, beside the index file, and leaves the index
// file as it was; the next run reads both. Once the changes come to a large share of the index file, it is
// written whole again and the changes go.
TEST_F(TranscriptSearchIndexTest, ARunThatChangedLittleWritesOnlyItsChanges)
{
    for (int number = 0; number < 40; ++number)
        write(QStringLiteral("m%1.quorvane.json").arg(number, 2, 10, QLatin1Char('0')), QStringLiteral("Meeting %1").arg(number));
    EXPECT_EQ(titles(*newRun()).size(), 40);
    const QString changesPath = m_folder.filePath(TranscriptSearchIndex::changesFileName);
    EXPECT_FALSE(QFileInfo::exists(changesPath));
    const QByteArray whole = readFileContents(indexPath()).value_or(QByteArray());
    const QString wholeIdentity = fileIdentity(indexPath()).value_or(QString());

    write(QStringLiteral("m03.quorvane.json"), QStringLiteral("Rescheduled"));
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("m07.quorvane.json"))));
    m_files.removeAll(file(QStringLiteral("m07.quorvane.json")));
    const QStringList afterChange = titles(*newRun());
    EXPECT_TRUE(afterChange.contains(QStringLiteral("Rescheduled")));
    EXPECT_FALSE(afterChange.contains(QStringLiteral("Meeting 3")));
    EXPECT_FALSE(afterChange.contains(QStringLiteral("Meeting 7")));
    EXPECT_EQ(afterChange.size(), 39);
    EXPECT_EQ(fileIdentity(indexPath()).value_or(QString()), wholeIdentity) << "the index file was written again";
    EXPECT_EQ(readFileContents(indexPath()).value_or(QByteArray()), whole);
    const QByteArray changes = readFileContents(changesPath).value_or(QByteArray());
    const QJsonObject changed = QJsonDocument::fromJson(changes).object();
    EXPECT_EQ(keysOf(changed), (QStringList{file(QStringLiteral("m03.quorvane.json")), file(QStringLiteral("m07.quorvane.json"))}));
    EXPECT_EQ(changed.value(file(QStringLiteral("m03.quorvane.json"))).toObject().value(QStringLiteral("transcript")).toObject().value(QStringLiteral("title")),
              QStringLiteral("Rescheduled"));
    EXPECT_TRUE(changed.value(file(QStringLiteral("m07.quorvane.json"))).isNull()) << "gone from the archive";
    EXPECT_LT(changes.size() * 8, whole.size());

    // The next run trusts the changed entry as stored (a change behind its back with the date kept goes unseen),
    // finds it by its words, and has nothing to write.
    const QDateTime changedDate = fileModificationDate(file(QStringLiteral("m03.quorvane.json"))).value();
    ASSERT_TRUE(writeTranscriptFile(file(QStringLiteral("m03.quorvane.json")),
                                    transcriptOf(QStringLiteral("/meetings/Rescheduled"), QStringLiteral("Behind the index"))));
    ASSERT_TRUE(setModificationTime(file(QStringLiteral("m03.quorvane.json")), changedDate));
    const QString changesIdentity = fileIdentity(changesPath).value_or(QString());
    const QStringList reused = titles(*newRun());
    EXPECT_EQ(reused, afterChange);
    EXPECT_EQ(fileIdentity(changesPath).value_or(QString()), changesIdentity);
    EXPECT_EQ(fileIdentity(indexPath()).value_or(QString()), wholeIdentity);
    const Result<QList<TranscriptSearchResult>> found =
        TranscriptStore(m_folder.path()).search().searchTranscripts(QStringLiteral("rescheduled"), std::nullopt);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 1);

    // Changes past an eighth of the index file: it is written whole, with all of them, and the changes go.
    for (const char *name : {"m10.quorvane.json", "m11.quorvane.json", "m12.quorvane.json", "m13.quorvane.json",
                             "m14.quorvane.json", "m15.quorvane.json"})
        write(QLatin1String(name), QStringLiteral("Moved %1").arg(QLatin1String(name)));
    EXPECT_EQ(titles(*newRun()).size(), 39);
    EXPECT_NE(fileIdentity(indexPath()).value_or(QString()), wholeIdentity);
    EXPECT_FALSE(QFileInfo::exists(changesPath));
    EXPECT_FALSE(QFileInfo::exists(m_folder.filePath(TranscriptSearchIndex::changesGramsFileName)));
    EXPECT_EQ(storedKeys().size(), 39);
    EXPECT_FALSE(storedKeys().contains(file(QStringLiteral("m07.quorvane.json"))));
    EXPECT_EQ(QJsonDocument::fromJson(readFileContents(indexPath()).value_or(QByteArray()))
                  .object().value(file(QStringLiteral("m03.quorvane.json"))).toObject().value(QStringLiteral("transcript"))
                  .toObject().value(QStringLiteral("title")),
              QStringLiteral("Rescheduled"));
}

// The changes stand only beside the index file they amend: damaged ones, or ones older than the index file (a run
// ended between writing it whole and taking them away), count for nothing, and the files they named are read.
TEST_F(TranscriptSearchIndexTest, ChangesThatAreDamagedOrOlderThanTheIndexFileCountForNothing)
{
    for (int number = 0; number < 20; ++number)
        write(QStringLiteral("m%1.quorvane.json").arg(number, 2, 10, QLatin1Char('0')), QStringLiteral("Meeting %1").arg(number));
    EXPECT_EQ(titles(*newRun()).size(), 20);
    const QString changesPath = m_folder.filePath(TranscriptSearchIndex::changesFileName);
    const QString changedFile = file(QStringLiteral("m03.quorvane.json"));

    const auto cases = {std::pair{"damaged", true}, std::pair{"older than the index file", false}};
    for (const auto &[name, damage] : cases) {
        SCOPED_TRACE(name);
        write(QStringLiteral("m03.quorvane.json"), QStringLiteral("Rescheduled"));
        EXPECT_TRUE(titles(*newRun()).contains(QStringLiteral("Rescheduled")));
        ASSERT_TRUE(QFileInfo::exists(changesPath));
        // Changed behind the index with its date kept: only a use of the changes still shows the title they hold.
        const QDateTime date = fileModificationDate(changedFile).value();
        ASSERT_TRUE(writeTranscriptFile(changedFile, transcriptOf(QStringLiteral("/meetings/x"), QStringLiteral("Read from the file"))));
        ASSERT_TRUE(setModificationTime(changedFile, date));
        if (damage) {
            const QByteArray changes = readFileContents(changesPath).value_or(QByteArray());
            ASSERT_TRUE(writeFileAtomically(changesPath, changes.first(changes.size() - 1)));
        } else {
            ASSERT_TRUE(setModificationTime(changesPath, fileModificationDate(indexPath()).value().addSecs(-1)));
        }
        const QStringList found = titles(*newRun());
        EXPECT_TRUE(found.contains(QStringLiteral("Read from the file")));
        EXPECT_FALSE(found.contains(QStringLiteral("Rescheduled")));
        EXPECT_EQ(found.size(), 20);
    }
}
