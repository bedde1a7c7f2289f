#include "services/TranscriptFileStore.h"

#include "NativeTreeRemoval.h"
#include "RecordingBuilders.h"
#include "TranscriptBuilders.h"
#include "models/ExistingTranscriptImportError.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"
#include "platform/NativePath.h"
#include "services/AutoTranscriptionQueueStore.h"
#include "services/PersonStore.h"
#include "services/RecordingIndexStore.h"
#include "services/TranscriptArchive.h"
#include "services/TranscriptExporter.h"
#include "services/TranscriptSearch.h"
#include "services/TranscriptSearchIndex.h"
#include "services/TranscriptStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <latch>
#include <thread>
#include <unistd.h>

#include <sys/stat.h>

namespace {

class TranscriptFileStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // A colon in the folder name shows the older names' sanitizing; a folder identity makes the current
        // identifier differ from the older one.
        m_recording = recordingIn(QStringLiteral("/recordings/Sync: Q1"),
                                  {assetAt(QStringLiteral("/recordings/Sync: Q1/Sync.m4a"), RecordingAssetKind::audio)});
        m_recording.persistentID = QStringLiteral("2049:1234:1700000000.5");
    }

    QString root() const { return m_folder.path(); }
    QString currentFile() const
    {
        return root() + QStringLiteral("/Transcripts/Recording-") + m_recording.recordingID() + QStringLiteral(".quorvane.json");
    }
    QString olderFile() const
    {
        return root() + QStringLiteral("/Transcripts/Sync- Q1-") + m_recording.legacyRecordingID().left(12)
            + QStringLiteral(".quorvane.json");
    }
    QString oldestFile() const { return root() + QStringLiteral("/Sync- Q1.quorvane.json"); }

    // A document that still names the folder the recording had before it was moved.
    TranscriptDocument storedTranscript(qint64 schemaVersion = TranscriptDocument::currentSchemaVersion) const
    {
        TranscriptDocument transcript = transcriptOf(QStringLiteral("/old/place/Sync: Q1"), QStringLiteral("Old title"));
        transcript.schemaVersion = schemaVersion;
        return transcript;
    }

    // A document of the oldest name, which every recording whose folder has that name shares: it names the
    // recording's folder, under a title of its own.
    TranscriptDocument oldestNamedTranscript() const
    {
        return transcriptOf(m_recording.folderPath, QStringLiteral("Old title"));
    }

    TranscriptDocument readBack(const QString &path) const
    {
        const Result<TranscriptDocument> transcript = readTranscriptDocument(path);
        EXPECT_TRUE(transcript) << path.toStdString();
        return transcript.value_or(TranscriptDocument{});
    }

    QStringList storedIndexKeys() const
    {
        QFile index(root() + QStringLiteral("/TranscriptSearchIndex.json"));
        return index.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(index.readAll()).object().keys() : QStringList();
    }

    QStringList fileNames(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir m_folder;
    TranscriptStore m_archiveStore{m_folder.path()};
    TranscriptFileStore m_store = m_archiveStore.transcripts();
    MeetingRecording m_recording;
};

} // namespace

TEST_F(TranscriptFileStoreTest, ARecordingWithoutATranscriptReadsAsNoneAndWritesNothing)
{
    const Result<std::optional<TranscriptDocument>> loaded = m_store.load(m_recording);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->has_value());
    const Result<std::optional<QString>> saved = m_store.savedTranscriptURL(m_recording);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->has_value());
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("/Transcripts")).isDir());
    EXPECT_TRUE(fileNames(root() + QStringLiteral("/Transcripts")).isEmpty());
    EXPECT_TRUE(fileNames(root()).isEmpty());
}

// Both older names are read, and the transcript moves to the current name with the recording's folder and
// title; the search index follows the move.
TEST_F(TranscriptFileStoreTest, AnOlderNamedTranscriptMovesToTheCurrentName)
{
    for (const bool throughURL : {false, true}) {
        for (const QString &older : {olderFile(), oldestFile()}) {
            SCOPED_TRACE(older.toStdString() + (throughURL ? " by its URL" : " by loading"));
            QFile::remove(currentFile());
            ASSERT_TRUE(writeTranscriptFile(older, older == oldestFile() ? oldestNamedTranscript() : storedTranscript()));

            if (throughURL) {
                EXPECT_EQ(m_store.savedTranscriptURL(m_recording).value_or(std::nullopt), currentFile());
            } else {
                const Result<std::optional<TranscriptDocument>> loaded = m_store.load(m_recording);
                ASSERT_TRUE(loaded && *loaded);
                EXPECT_EQ((*loaded)->recordingFolderPath, m_recording.folderPath);
                EXPECT_EQ((*loaded)->title, m_recording.folderName);
                EXPECT_EQ((*loaded)->updatedAt, storedTranscript().updatedAt);
                EXPECT_EQ(readBack(currentFile()), **loaded);
            }
            EXPECT_EQ(readBack(currentFile()).recordingFolderPath, m_recording.folderPath);
            EXPECT_FALSE(QFileInfo::exists(older));
            EXPECT_TRUE(storedIndexKeys().contains(currentFile()));
            EXPECT_FALSE(storedIndexKeys().contains(older));
        }
    }
}

TEST_F(TranscriptFileStoreTest, TheCurrentFileWinsAndAnOlderOneGoesAtTheNextSave)
{
    TranscriptDocument current = storedTranscript();
    current.recordingFolderPath = m_recording.folderPath;
    current.title = m_recording.folderName;
    current.body = QStringLiteral("[00:00] Speaker 1\nThe current text.");
    ASSERT_TRUE(writeTranscriptFile(currentFile(), current));
    ASSERT_TRUE(writeTranscriptFile(olderFile(), storedTranscript()));
    const QString currentIdentity = fileIdentity(currentFile()).value_or(QString());

    const Result<std::optional<TranscriptDocument>> loaded = m_store.load(m_recording);
    ASSERT_TRUE(loaded && *loaded);
    EXPECT_EQ((*loaded)->body, current.body);
    EXPECT_EQ(fileIdentity(currentFile()).value_or(QString()), currentIdentity) << "nothing to rewrite";
    EXPECT_TRUE(QFileInfo::exists(olderFile()));

    ASSERT_EQ(m_store.persistAssociatedTranscript(**loaded, m_recording).value_or(QString()), currentFile());
    EXPECT_FALSE(QFileInfo::exists(olderFile()));
}

// Versions 7 and 8 are raised to 9 and rewritten; any other version is kept, and a document that needs
// nothing else is left as it is.
TEST_F(TranscriptFileStoreTest, OnlyVersionsSevenAndEightAreRaised)
{
    const std::pair<qint64, qint64> cases[] = {{7, 9}, {8, 9}, {0, 0}, {6, 6}, {9, 9}, {10, 10}};
    for (const auto &[stored, loadedVersion] : cases) {
        SCOPED_TRACE(stored);
        TranscriptDocument transcript = storedTranscript(stored);
        transcript.recordingFolderPath = m_recording.folderPath;
        transcript.title = m_recording.folderName;
        ASSERT_TRUE(writeTranscriptFile(currentFile(), transcript));
        const QString identity = fileIdentity(currentFile()).value_or(QString());

        const Result<std::optional<TranscriptDocument>> loaded = m_store.load(m_recording);
        ASSERT_TRUE(loaded && *loaded);
        EXPECT_EQ((*loaded)->schemaVersion, loadedVersion);
        EXPECT_EQ((*loaded)->updatedAt, transcript.updatedAt);
        EXPECT_EQ(readBack(currentFile()).schemaVersion, loadedVersion);
        EXPECT_EQ(fileIdentity(currentFile()).value_or(QString()) == identity, stored == loadedVersion);
    }
}

TEST_F(TranscriptFileStoreTest, AnUnreadableTranscriptFailsAndIsNeverReplacedByAnOlderOne)
{
    ASSERT_TRUE(writeFileAtomically(currentFile(), "{\"title\": 1}"));
    ASSERT_TRUE(writeTranscriptFile(olderFile(), storedTranscript()));
    const Result<std::optional<TranscriptDocument>> loaded = m_store.load(m_recording);
    ASSERT_FALSE(loaded);
    // Whose transcript it is, the reader's reason, that it is still there, what to do, and where it is.
    EXPECT_TRUE(loaded.error().message.startsWith(QStringLiteral("The saved transcript of “%1” is damaged (")
                                                      .arg(m_recording.folderName)))
        << loaded.error().message.toStdString();
    EXPECT_TRUE(loaded.error().message.endsWith(
        QStringLiteral(") and was left unchanged. Repair or remove the file, and the recording reads it again when it "
                       "is next opened. It is at “%1”.")
            .arg(currentFile())))
        << loaded.error().message.toStdString();
    EXPECT_EQ(readFileContents(currentFile()).value_or(QByteArray()), QByteArray("{\"title\": 1}"));
    EXPECT_TRUE(QFileInfo::exists(olderFile()));

    // An unreadable older file fails the lookup of the saved file too, and stays where it is.
    QFile::remove(currentFile());
    ASSERT_TRUE(writeFileAtomically(olderFile(), "not json"));
    EXPECT_FALSE(m_store.savedTranscriptURL(m_recording));
    EXPECT_TRUE(QFileInfo::exists(olderFile()));
    EXPECT_FALSE(QFileInfo::exists(currentFile()));
}

TEST_F(TranscriptFileStoreTest, TheNeverOverwriteSaveRefusesWhenAnyNameHoldsATranscript)
{
    ASSERT_TRUE(writeTranscriptFile(oldestFile(), oldestNamedTranscript()));
    const Result<QString> refused = m_store.saveIfAbsent(storedTranscript(), m_recording);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(ExistingTranscriptImportError::authoritativeTranscriptExists));
    EXPECT_EQ(refused.error().message,
              QStringLiteral("This recording already has an authoritative Quorvane transcript. It was not replaced."));
    EXPECT_FALSE(QFileInfo::exists(currentFile()));

    QFile::remove(oldestFile());
    ASSERT_EQ(m_store.saveIfAbsent(storedTranscript(), m_recording).value_or(QString()), currentFile());
    EXPECT_EQ(readBack(currentFile()).recordingFolderPath, m_recording.folderPath);
    EXPECT_EQ(readBack(currentFile()).title, m_recording.folderName);
}

// Two promotions of the same recording at once: one writes, the other is told the transcript exists, and
// no temporary file stays behind.
TEST_F(TranscriptFileStoreTest, OfTwoRacingNeverOverwriteSavesExactlyOneWins)
{
    for (int round = 0; round < 25; ++round) {
        MeetingRecording recording = m_recording;
        recording.persistentID = QStringLiteral("2049:%1:0").arg(round);
        std::latch start(2);
        std::atomic<int> winners = 0;
        std::atomic<int> refusals = 0;
        auto promote = [&](const QString &body) {
            TranscriptDocument transcript = storedTranscript();
            transcript.body = body;
            const TranscriptFileStore copy = m_store;
            start.arrive_and_wait();
            const Result<QString> saved = copy.saveIfAbsent(transcript, recording);
            if (saved)
                ++winners;
            else if (saved.error().is(ExistingTranscriptImportError::authoritativeTranscriptExists))
                ++refusals;
        };
        std::thread first(promote, QStringLiteral("[00:00] A\nfirst"));
        std::thread second(promote, QStringLiteral("[00:00] B\nsecond"));
        first.join();
        second.join();
        ASSERT_EQ(winners, 1);
        ASSERT_EQ(refusals, 1);
    }
    const QStringList names = fileNames(root() + QStringLiteral("/Transcripts"));
    EXPECT_EQ(names.size(), 25);
    EXPECT_TRUE(names.filter(QRegularExpression(QStringLiteral("^\\."))).isEmpty()) << names.join(' ').toStdString();
}

TEST_F(TranscriptFileStoreTest, APlainSaveReplacesOnlyItsOwnTranscriptsFile)
{
    // The index knows one file for a folder and origin; a later save of that transcript writes it again,
    // whatever its title became.
    const QString first = m_store.save(transcriptOf(QStringLiteral("/notes/Planning"), QStringLiteral("Planning"))).value_or(QString());
    EXPECT_EQ(first, root() + QStringLiteral("/Planning.quorvane.json"));
    TranscriptDocument renamed = transcriptOf(QStringLiteral("/notes/Planning"), QStringLiteral("Renamed"));
    EXPECT_EQ(m_store.save(renamed).value_or(QString()), first);
    EXPECT_EQ(readBack(first).title, QStringLiteral("Renamed"));

    // A file of the same name that holds another transcript, or one that cannot be read, is never written
    // over: the save takes the next free name.
    ASSERT_TRUE(writeFileAtomically(root() + QStringLiteral("/Budget.quorvane.json"), "not a transcript"));
    ASSERT_TRUE(writeTranscriptFile(root() + QStringLiteral("/Budget 2.quorvane.json"),
                                    transcriptOf(QStringLiteral("/notes/Other budget"), QStringLiteral("Budget"))));
    EXPECT_EQ(m_store.save(transcriptOf(QStringLiteral("/notes/Budget"), QStringLiteral("Budget"))).value_or(QString()),
              root() + QStringLiteral("/Budget 3.quorvane.json"));
    EXPECT_EQ(readFileContents(root() + QStringLiteral("/Budget.quorvane.json")).value_or(QByteArray()),
              QByteArray("not a transcript"));
    EXPECT_EQ(readBack(root() + QStringLiteral("/Budget 2.quorvane.json")).recordingFolderPath,
              QStringLiteral("/notes/Other budget"));

    // The same folder with the other origin is another transcript.
    TranscriptDocument sample = transcriptOf(QStringLiteral("/notes/Planning"), QStringLiteral("Renamed"));
    sample.origin = TranscriptDocument::Origin::sample;
    EXPECT_EQ(m_store.save(sample).value_or(QString()), root() + QStringLiteral("/Renamed.quorvane.json"));
}

TEST_F(TranscriptFileStoreTest, APlainSaveNamesItsFileAfterTheTitleAndNeverHidesIt)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Q1/Q2: Review"), QStringLiteral("Q1-Q2- Review.quorvane.json")},
        {QString(), QStringLiteral("Untitled.quorvane.json")},
        {QStringLiteral(".hidden"), QStringLiteral("_.hidden.quorvane.json")},
        {QStringLiteral("/etc"), QStringLiteral("-etc.quorvane.json")},
    };
    QStringList expected;
    for (const auto &[title, name] : cases) {
        SCOPED_TRACE(title.toStdString());
        const QString path = root() + QLatin1Char('/') + name;
        EXPECT_EQ(m_store.save(transcriptOf(QStringLiteral("/notes/") + name, title)).value_or(QString()), path);
        expected.append(path);
    }
    QStringList listed = m_archiveStore.archive().storedTranscriptURLs().value_or(QStringList());
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
}

// A plain save under a recording's folder name writes that name's oldest file. Without a folder of its own the
// document is taken by the recording of that folder name; one that names another folder is not.
TEST_F(TranscriptFileStoreTest, APlainSaveUnderARecordingsFolderNameIsPickedUpOnlyWhenItNamesNoOtherFolder)
{
    ASSERT_EQ(m_store.save(transcriptOf(QStringLiteral("/elsewhere"), m_recording.folderName)).value_or(QString()),
              oldestFile());
    const Result<std::optional<TranscriptDocument>> notTaken = m_store.load(m_recording);
    ASSERT_TRUE(notTaken);
    EXPECT_FALSE(notTaken->has_value());
    EXPECT_TRUE(QFileInfo::exists(oldestFile()));

    ASSERT_TRUE(QFile::remove(oldestFile()));
    ASSERT_EQ(m_store.save(transcriptOf(QString(), m_recording.folderName)).value_or(QString()), oldestFile());
    const Result<std::optional<TranscriptDocument>> loaded = m_store.load(m_recording);
    ASSERT_TRUE(loaded && *loaded);
    EXPECT_TRUE(QFileInfo::exists(currentFile()));
    EXPECT_FALSE(QFileInfo::exists(oldestFile()));
}

// Recordings in different places whose folders have one name share the oldest file name: each saves, loads
// and promotes its own transcript and leaves the file of that name to the recording it belongs to.
TEST_F(TranscriptFileStoreTest, RecordingsWhoseFoldersShareANameKeepTheirOwnOlderTranscripts)
{
    const auto recordingAt = [](const QString &folder) {
        return recordingIn(folder, {assetAt(folder + QStringLiteral("/Sync.m4a"), RecordingAssetKind::audio)});
    };
    const MeetingRecording owner = recordingAt(QStringLiteral("/archive/a/Sync: Q1"));
    const MeetingRecording saved = recordingAt(QStringLiteral("/archive/b/Sync: Q1"));
    const MeetingRecording loaded = recordingAt(QStringLiteral("/archive/c/Sync: Q1"));
    const MeetingRecording promoted = recordingAt(QStringLiteral("/archive/d/Sync: Q1"));
    const TranscriptDocument ownersTranscript = transcriptOf(owner.folderPath, owner.folderName);
    ASSERT_TRUE(writeTranscriptFile(oldestFile(), ownersTranscript));

    ASSERT_TRUE(m_store.persistAssociatedTranscript(transcriptOf(saved.folderPath, saved.folderName), saved));
    const Result<std::optional<TranscriptDocument>> none = m_store.load(loaded);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
    EXPECT_EQ(m_store.savedTranscriptURL(loaded).value_or(QStringLiteral("failed")), std::nullopt);
    EXPECT_TRUE(m_store.saveIfAbsent(transcriptOf(QString(), QStringLiteral("Promoted")), promoted));
    EXPECT_EQ(readBack(oldestFile()), ownersTranscript);

    // An oldest-named file that cannot be read belongs to no one it could be told apart for: left alone.
    const QByteArray damaged = "{ not a transcript";
    const QString damagedFile = root() + QStringLiteral("/Damaged.quorvane.json");
    ASSERT_TRUE(writeFileAtomically(damagedFile, damaged));
    const MeetingRecording damagedName = recordingAt(QStringLiteral("/archive/e/Damaged"));
    ASSERT_TRUE(m_store.persistAssociatedTranscript(transcriptOf(QString(), QString()), damagedName));
    EXPECT_EQ(readFileContents(damagedFile).value_or(QByteArray()), damaged);

    // The recording it belongs to still takes it.
    const Result<std::optional<TranscriptDocument>> owned = m_store.load(owner);
    ASSERT_TRUE(owned && *owned);
    EXPECT_EQ((*owned)->body, ownersTranscript.body);
    EXPECT_FALSE(QFileInfo::exists(oldestFile()));
}

TEST_F(TranscriptFileStoreTest, TheSampleTranscriptIsSavedLoadedRaisedAndRemoved)
{
    const QString sampleFile = root() + QStringLiteral("/Samples/Quorvane-Sample.quorvane.json");
    EXPECT_FALSE(m_store.loadSample().value_or(std::nullopt));
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/Samples")));
    EXPECT_TRUE(m_store.removeSample());

    TranscriptDocument sample = transcriptOf(QStringLiteral("/Samples/Product Planning"), QStringLiteral("Sample: Product Planning"));
    sample.origin = TranscriptDocument::Origin::sample;
    sample.schemaVersion = 8;
    ASSERT_EQ(m_store.saveSample(sample).value_or(QString()), sampleFile);
    EXPECT_EQ(m_store.savedSampleTranscriptURL().value_or(std::nullopt), sampleFile);
    const Result<std::optional<TranscriptDocument>> loaded = m_store.loadSample();
    ASSERT_TRUE(loaded && *loaded);
    EXPECT_EQ((*loaded)->schemaVersion, 9);
    EXPECT_EQ(readBack(sampleFile).schemaVersion, 9);

    // A file of the user's origin under the sample's name is not the sample.
    sample.origin = TranscriptDocument::Origin::user;
    ASSERT_TRUE(m_store.saveSample(sample));
    EXPECT_FALSE(m_store.loadSample().value_or(std::nullopt));

    ASSERT_TRUE(m_store.removeSample());
    EXPECT_FALSE(QFileInfo::exists(sampleFile));
    EXPECT_FALSE(m_store.savedSampleTranscriptURL().value_or(sampleFile));
    EXPECT_FALSE(storedIndexKeys().contains(sampleFile));
}

TEST_F(TranscriptFileStoreTest, TheCountTakesOneUserTranscriptPerRecordingFolder)
{
    const QDateTime morning(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    ASSERT_TRUE(m_store.persistAssociatedTranscript(storedTranscript(), m_recording));
    // Two files of one folder count once; the later update wins, then the later file.
    ASSERT_TRUE(writeTranscriptFile(root() + QStringLiteral("/Copy one.quorvane.json"), transcriptOf(QStringLiteral("/notes/A"), QStringLiteral("Early"), morning)));
    ASSERT_TRUE(writeTranscriptFile(root() + QStringLiteral("/Copy two.quorvane.json"), transcriptOf(QStringLiteral("/notes/A"), QStringLiteral("Late"), morning.addSecs(60))));
    ASSERT_TRUE(writeTranscriptFile(root() + QStringLiteral("/Tie one.quorvane.json"), transcriptOf(QStringLiteral("/notes/B"), QStringLiteral("Older file"), morning)));
    ASSERT_TRUE(writeTranscriptFile(root() + QStringLiteral("/Tie two.quorvane.json"), transcriptOf(QStringLiteral("/notes/B"), QStringLiteral("Newer file"), morning)));
    ASSERT_TRUE(setModificationTime(root() + QStringLiteral("/Tie one.quorvane.json"), morning));
    ASSERT_TRUE(setModificationTime(root() + QStringLiteral("/Tie two.quorvane.json"), morning.addSecs(5)));
    TranscriptDocument sample = transcriptOf(QStringLiteral("/Samples/Product Planning"), QStringLiteral("Sample"));
    sample.origin = TranscriptDocument::Origin::sample;
    ASSERT_TRUE(m_store.saveSample(sample));
    ASSERT_TRUE(writeFileAtomically(root() + QStringLiteral("/Broken.quorvane.json"), "{}"));

    // A later run, so that the count's listing sees every file written above.
    const TranscriptStore laterRun(root());
    EXPECT_EQ(laterRun.search().savedTranscriptCount().value_or(-1), 3);
    // The plain save finds the kept entry of each folder.
    EXPECT_EQ(laterRun.transcripts().save(transcriptOf(QStringLiteral("/notes/A"), QStringLiteral("Again"))).value_or(QString()),
              root() + QStringLiteral("/Copy two.quorvane.json"));
    EXPECT_EQ(laterRun.transcripts().save(transcriptOf(QStringLiteral("/notes/B"), QStringLiteral("Again"))).value_or(QString()),
              root() + QStringLiteral("/Tie two.quorvane.json"));

    // A failure is reported, not counted as none.
    const TranscriptStore unusable(root() + QStringLiteral("/Broken.quorvane.json/archive"));
    EXPECT_FALSE(unusable.search().savedTranscriptCount());
}

// Copies of a store are one store: they share the search index, so what one run has indexed every copy
// sees, while a new store is a new run that compares the index with the folder again.
TEST_F(TranscriptFileStoreTest, CopiesShareOneRunAndANewStoreIsTheNextRun)
{
    ASSERT_TRUE(m_store.persistAssociatedTranscript(storedTranscript(), m_recording));
    EXPECT_EQ(m_archiveStore.search().savedTranscriptCount().value_or(-1), 1);
    const TranscriptStore copy = m_archiveStore;
    EXPECT_EQ(copy.personStore().get(), m_archiveStore.personStore().get());

    ASSERT_TRUE(writeTranscriptFile(root() + QStringLiteral("/Behind the store.quorvane.json"),
                                    transcriptOf(QStringLiteral("/notes/Behind"), QStringLiteral("Behind"))));
    EXPECT_EQ(copy.search().savedTranscriptCount().value_or(-1), 1);
    ASSERT_TRUE(copy.transcripts().save(transcriptOf(QStringLiteral("/notes/Saved"), QStringLiteral("Saved"))));
    EXPECT_EQ(m_archiveStore.search().savedTranscriptCount().value_or(-1), 2);

    const TranscriptStore nextRun(root());
    EXPECT_NE(nextRun.personStore().get(), m_archiveStore.personStore().get());
    EXPECT_EQ(nextRun.search().savedTranscriptCount().value_or(-1), 3);
}

// A meeting folder named in Latin-1 gives its transcript that name as title, and a title-named file has the
// very bytes; the next run lists, reads and finds it.
TEST_F(TranscriptFileStoreTest, ATranscriptNamedInLatin1IsSavedListedReadAndFound)
{
    ASSERT_TRUE(m_store.persistAssociatedTranscript(storedTranscript(), m_recording));
    const QString title = pathFromNative("Caf\xe9 review");
    const QString folder = pathFromNative("/notes/Caf\xe9 review");
    const Result<QString> saved = m_store.save(transcriptOf(folder, title));
    ASSERT_TRUE(saved) << saved.error().message.toStdString();
    const NativeTreeRemoval removal(*saved);
    EXPECT_EQ(nativePath(*saved), nativePath(root()) + "/Caf\xe9 review.quorvane.json");
    struct stat status {};
    EXPECT_EQ(::stat(nativePath(*saved).constData(), &status), 0);

    const TranscriptStore laterRun(root());
    const QStringList listed = laterRun.archive().storedTranscriptURLs().value_or(QStringList());
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), (QSet<QString>{currentFile(), *saved}));
    EXPECT_EQ(laterRun.search().savedTranscriptCount().value_or(-1), 2);
    const Result<TranscriptDocument> read = readTranscriptDocument(*saved);
    ASSERT_TRUE(read) << read.error().message.toStdString();
    EXPECT_EQ(read->title, title);
    EXPECT_EQ(read->recordingFolderPath, folder);
    const Result<QList<TranscriptSearchResult>> found = laterRun.search().searchTranscripts(QStringLiteral("review"), std::nullopt);
    ASSERT_TRUE(found) << found.error().message.toStdString();
    ASSERT_EQ(found->size(), 1);
    EXPECT_EQ(found->first().recordingFolderPath, folder);
}

// A title too long for a file name is saved under the longest name that fits, cut between characters; the
// document keeps its whole title, and a second such title takes the next free name.
TEST_F(TranscriptFileStoreTest, ATitleTooLongForAFileNameIsSavedUnderAShortenedName)
{
    const QString longTitle = QString(100, QLatin1Char('a')) + QString(100, QChar(0x00E9));
    ASSERT_EQ(longTitle.toUtf8().size(), 300);
    struct Case {
        const char *name;
        QString title;
        // The names of the first and the second document of that title, without ".quorvane.json".
        QString first;
        QString second;
    };
    const Case cases[] = {
        {"a name that fits stays whole", QString(233, QLatin1Char('b')), QString(233, QLatin1Char('b')),
         QString(231, QLatin1Char('b')) + QStringLiteral(" 2")},
        {"no room for the temporary name", QString(238, QLatin1Char('c')), QString(233, QLatin1Char('c')),
         QString(231, QLatin1Char('c')) + QStringLiteral(" 2")},
        {"300 bytes", longTitle, longTitle.left(166), longTitle.left(165) + QStringLiteral(" 2")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        for (const QString &expected : {test.first, test.second}) {
            const Result<QString> saved =
                m_store.save(transcriptOf(QStringLiteral("/notes/") + expected, test.title));
            ASSERT_TRUE(saved) << saved.error().message.toStdString();
            EXPECT_EQ(*saved, root() + QLatin1Char('/') + expected + QStringLiteral(".quorvane.json"));
            EXPECT_EQ(readBack(*saved).title, test.title);
        }
    }
    const Result<QString> exported = m_archiveStore.exporter().temporaryExportURL(transcriptOf(QStringLiteral("/notes/x"), longTitle),
                                                               TranscriptExportFormat::markdown);
    ASSERT_TRUE(exported) << exported.error().message.toStdString();
    EXPECT_TRUE(longTitle.startsWith(QFileInfo(*exported).completeBaseName()));
}

// Meetings are private: with the usual umask every folder of the archive is its owner's alone, and so is
// every file the stores write there; an archive that an earlier version left open is closed.
TEST(TranscriptStoreArchive, TheArchiveIsClosedToOtherUsers)
{
    const mode_t previousUmask = ::umask(022);
    QTemporaryDir base;
    const QString archive = base.filePath(QStringLiteral("Quorvane"));
    TranscriptStore store(archive);
    const MeetingRecording recording = recordingIn(QStringLiteral("/recordings/Plan"), {});
    ASSERT_TRUE(store.transcripts().persistAssociatedTranscript(transcriptOf(recording.folderPath, recording.folderName), recording));
    ASSERT_TRUE(store.recordingIndex().upsertRecordingIndexEntry(recording, RecordingStatus::transcriptSaved, std::nullopt));
    ASSERT_TRUE(store.personStore()->create(QStringLiteral("Kim"), std::nullopt, QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(store.search().savedTranscriptCount());
    ASSERT_TRUE(AutoTranscriptionQueueStore(archive).save(AutoTranscriptionQueueSnapshot::empty()));
    ::umask(previousUmask);

    const auto permissions = [](const QString &path) { return QFileInfo(path).permissions(); };
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser;
    const QFileDevice::Permissions ownerFolder = ownerOnly | QFileDevice::ExeOwner | QFileDevice::ExeUser;
    EXPECT_EQ(permissions(archive), ownerFolder);
    EXPECT_EQ(permissions(archive + QStringLiteral("/Transcripts")), ownerFolder);
    QDirIterator files(archive, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList names;
    while (files.hasNext()) {
        const QString path = files.next();
        names.append(QFileInfo(path).fileName());
        EXPECT_EQ(permissions(path), ownerOnly) << path.toStdString();
    }
    for (const char *name : {"RecordingIndex.json", "People.json", "TranscriptSearchIndex.json", "AutoTranscriptionQueue.json"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;

    ASSERT_TRUE(QFile::setPermissions(archive, ownerFolder | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                   | QFileDevice::ReadOther | QFileDevice::ExeOther));
    ASSERT_TRUE(store.recordingIndex().recordingIndexEntry(recording));
    EXPECT_EQ(permissions(archive), ownerFolder);
}

// A transcript saved by a newer version is never written over by this one, through any of the saves: what
// that version stored beside what this one reads would be lost under its version number.
TEST_F(TranscriptFileStoreTest, ATranscriptOfANewerVersionIsLeftUnchanged)
{
    TranscriptDocument newer = storedTranscript(TranscriptDocument::currentSchemaVersion + 1);
    newer.recordingFolderPath = m_recording.folderPath;
    newer.title = m_recording.folderName;
    QJsonObject stored = newer.toJson();
    stored.insert(QStringLiteral("chapters"), QJsonArray{QStringLiteral("Intro")});
    const QByteArray bytes = QJsonDocument(stored).toJson();
    ASSERT_TRUE(writeFileAtomically(currentFile(), bytes));

    const Result<std::optional<TranscriptDocument>> loaded = m_store.load(m_recording);
    ASSERT_TRUE(loaded && *loaded);
    TranscriptDocument edited = **loaded;
    edited.title = QStringLiteral("Edited");
    const QString refusal = QStringLiteral("“Edited” was saved by a newer version of Quorvane, so this version leaves "
                                           "it unchanged.");
    const Result<QString> persisted = m_store.persistAssociatedTranscript(edited, m_recording);
    ASSERT_FALSE(persisted);
    EXPECT_EQ(persisted.error().message, refusal);
    const Result<QString> saved = m_store.save(edited);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, refusal);
    EXPECT_EQ(readFileContents(currentFile()).value(), bytes);
}
