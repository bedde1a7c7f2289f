/*
 * Checks how RecordingSourceStore keeps the list of remembered folders in QSettings, from adding
 * and changing a folder to reading the older list and surviving a failed save. Most tests create a
 * new store for each call, so state passes between calls through the settings and not through a
 * store object. A test can plant raw values under the store's keys, and reopen() moves on to a
 * copy of the file to show what reached the disk. The later tests cover what callers on several
 * threads rely on: no change is lost, and a change is on disk when its call returns.
 */
#include "services/RecordingSourceStore.h"

#include "FileSizeLimit.h"
#include "platform/FileIdentity.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// Each test has its own settings file, reopened where a test must see what really reached the disk.
class RecordingSourceStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        open(QByteArray());
    }

    // Settings read from a file of this content. Qt caches a settings file per path within a process, so
    // every opening uses a path of its own to make the reading come from the disk.
    void open(const QByteArray &contents)
    {
        // The counter rises before use, so the files are settings-1.ini, settings-2.ini and so on,
        // and no path is opened twice.
        const QString path = m_folder.filePath(QStringLiteral("settings-%1.ini").arg(++m_openings));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        // Closing flushes the buffered bytes, which must be in the file before QSettings reads it.
        file.close();
        // This destroys the previous settings object, so a reference obtained from settings()
        // before the call must not be used afterwards.
        m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }

    void reopen()
    {
        // QSettings may hold changes back in memory; without this the copy could lack values a
        // test set directly.
        m_settings->sync();
        QFile file(m_settings->fileName());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        open(file.readAll());
    }

    QSettings &settings() { return *m_settings; }
    // A new store for each call, so a result cannot come from a list that an earlier store object
    // remembered.
    RecordingSourceStore store() { return RecordingSourceStore(*m_settings); }

    QStringList paths() { return store().folderURLs(); }

    // The stored JSON itself, for members that a RecordingSource does not show. A value that is
    // not a JSON array gives an empty one.
    QJsonArray storedArray()
    {
        return QJsonDocument::fromJson(settings().value(RecordingSourceStore::sourcesKey).toByteArray()).array();
    }

    QTemporaryDir m_folder;
    int m_openings = 0;
    // Declared after the folder and so destroyed before it: the last flush of the settings still
    // finds its directory.
    std::unique_ptr<QSettings> m_settings;
};

} // namespace

TEST_F(RecordingSourceStoreTest, ChangedSourcesSurviveReopeningTheSettings)
{
    store().add(QStringLiteral("/recordings/Team"));
    store().add(QStringLiteral("/recordings/Inbox"));

    // Team was added first, but the list is sorted by path, which puts Inbox at the front.
    RecordingSource inbox = store().sources().first();
    ASSERT_EQ(inbox.path, QStringLiteral("/recordings/Inbox"));
    inbox.isWatching = true;
    inbox.importMode = WatchedRootImportMode::addAndTranscribe;
    inbox.transcriptionModel = WhisperModel::multilingualQuality;
    inbox.transcriptionLanguage = TranscriptionLanguage::autoDetect;
    inbox.knownRecordingIDs = {QStringLiteral("id-1"), QStringLiteral("id-2")};
    // The commas inside the signatures show that the values are kept apart as elements and not
    // split at commas.
    inbox.knownRecordingSignatures = {QStringLiteral("20:64,1:7:1.5"), QStringLiteral("10, with a comma")};
    // The 500 milliseconds must survive as well, because the whole source is compared after
    // reopening.
    inbox.lastScanAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 5, 500), Qt::UTC);
    inbox.lastError = QStringLiteral("“Inbox” could not be read: Permission denied");
    store().update(inbox);
    store().setNotificationsEnabled(true, QStringLiteral("/recordings/Team"));

    reopen();
    const QList<RecordingSource> sources = store().sources();
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources[0], inbox);
    // Team's expected state is the default for its folder plus the one flag, so a change to Inbox
    // that spilled over would show up here.
    RecordingSource team = RecordingSource::forFolder(QStringLiteral("/recordings/Team"));
    team.notificationsEnabled = true;
    EXPECT_EQ(sources[1], team);
    EXPECT_EQ(settings().value(RecordingSourceStore::sourcesKey).typeId(), QMetaType::QByteArray);
    // The stored list keeps the order of the read it was saved from.
    EXPECT_EQ(storedArray().first().toObject().value(QStringLiteral("path")), QStringLiteral("/recordings/Inbox"));
}

TEST_F(RecordingSourceStoreTest, AddingAFolderTwiceKeepsOneStandardizedSource)
{
    // A trailing slash, a "." and a ".." all reduce to /recordings/Inbox, which serves as both
    // path and id. Without that, one folder could be listed several times.
    store().add(QStringLiteral("/recordings/Inbox/"));
    store().add(QStringLiteral("/recordings/./Inbox"));
    store().add(QStringLiteral("/recordings/Other/../Inbox"));
    EXPECT_EQ(paths(), QStringList{QStringLiteral("/recordings/Inbox")});
    EXPECT_EQ(store().sources().first().id, QStringLiteral("/recordings/Inbox"));
}

TEST_F(RecordingSourceStoreTest, SortsByPathWithNumbersByValue)
{
    // A plain text comparison would put "Meetings 10" before "Meetings 9", since 1 sorts before 9,
    // and the lower-case "meetings 2" last. The expected order compares 2, 9 and 10 as numbers and
    // ignores case.
    store().add(QStringLiteral("/m/Meetings 10"));
    store().add(QStringLiteral("/m/meetings 2"));
    store().add(QStringLiteral("/m/Meetings 9"));
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("/m/meetings 2"), QStringLiteral("/m/Meetings 9"),
                                    QStringLiteral("/m/Meetings 10")}));
}

TEST_F(RecordingSourceStoreTest, ChangesToAnUnknownSourceWriteNothing)
{
    // Changing a source does not add it. With no list stored yet, even an empty one must not be
    // written.
    store().update(RecordingSource::forFolder(QStringLiteral("/nowhere")));
    store().setNotificationsEnabled(true, QStringLiteral("/nowhere"));
    EXPECT_FALSE(settings().contains(RecordingSourceStore::sourcesKey));

    store().add(QStringLiteral("/m/Inbox"));
    const QVariant before = settings().value(RecordingSourceStore::sourcesKey);
    store().update(RecordingSource::forFolder(QStringLiteral("/nowhere")));
    EXPECT_EQ(settings().value(RecordingSourceStore::sourcesKey), before);
}

TEST_F(RecordingSourceStoreTest, OlderFolderListIsReadUntilTheNextSaveRemovesIt)
{
    // The older list holds bare paths, neither cleaned nor sorted. Reading it standardizes both,
    // so "/m/Old/../Meetings 9" becomes "/m/Meetings 9" and comes first.
    settings().setValue(RecordingSourceStore::legacyFolderPathsKey,
                        QStringList{QStringLiteral("/m/Meetings 10/"), QStringLiteral("/m/Old/../Meetings 9")});
    reopen();

    const QList<RecordingSource> migrated = store().sources();
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("/m/Meetings 9"), QStringLiteral("/m/Meetings 10")}));
    EXPECT_EQ(migrated.first(), RecordingSource::forFolder(QStringLiteral("/m/Meetings 9")));
    EXPECT_FALSE(settings().contains(RecordingSourceStore::sourcesKey)) << "reading writes nothing";

    // The first change saves the whole migrated list under the current key and drops the older
    // one. Both folders must be there afterwards, not just the one that was changed.
    store().setNotificationsEnabled(true, QStringLiteral("/m/Meetings 10"));
    reopen();
    EXPECT_FALSE(settings().contains(RecordingSourceStore::legacyFolderPathsKey));
    const QList<RecordingSource> saved = store().sources();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_TRUE(saved[1].notificationsEnabled);
}

TEST_F(RecordingSourceStoreTest, OlderListOfOneFolderIsRead)
{
    // The settings file keeps a list of one as a single text.
    settings().setValue(RecordingSourceStore::legacyFolderPathsKey, QStringList{QStringLiteral("/m/Only")});
    reopen();
    // Confirms that the value really came back as a text. If it were still a list, the test would
    // not reach the case it is about.
    ASSERT_EQ(settings().value(RecordingSourceStore::legacyFolderPathsKey).typeId(), QMetaType::QString);
    EXPECT_EQ(paths(), QStringList{QStringLiteral("/m/Only")});
}

TEST_F(RecordingSourceStoreTest, AnUndecodableListFallsBackToTheOlderList)
{
    const QStringList legacy{QStringLiteral("/m/Legacy")};
    // Text that is not JSON, an object in place of the array, an array with a number in it, and an
    // unknown import mode. In the last two the first element is readable, yet the list is rejected
    // as a whole, not cut down to its good part.
    const char *undecodable[] = {
        "not json",
        R"({"path":"/m/Inbox"})",
        R"([{"path":"/m/Inbox"}, 3])",
        R"([{"path":"/m/Inbox"}, {"path":"/m/Team","importMode":"sometimes"}])",
    };
    for (const char *stored : undecodable) {
        settings().setValue(RecordingSourceStore::sourcesKey, QString::fromUtf8(stored));
        settings().setValue(RecordingSourceStore::legacyFolderPathsKey, legacy);
        EXPECT_EQ(paths(), legacy) << stored;
        // With the older list gone as well, the result is an empty list.
        settings().remove(RecordingSourceStore::legacyFolderPathsKey);
        EXPECT_EQ(paths(), QStringList()) << stored;
    }

    // A value of the wrong type counts as undecodable too. The last pass of the loop removed the
    // older list, so there is nothing to fall back on.
    settings().setValue(RecordingSourceStore::sourcesKey, QStringList{QStringLiteral("/m/Inbox")});
    EXPECT_EQ(paths(), QStringList());
}

TEST_F(RecordingSourceStoreTest, EveryUndecodableListIsKeptAsideBeforeASaveOverIt)
{
    const QString unreadable = QStringLiteral(R"([{"path":"/m/Inbox","importMode":"later-version"}])");
    settings().setValue(RecordingSourceStore::sourcesKey, unreadable);
    settings().setValue(RecordingSourceStore::legacyFolderPathsKey, QStringList{QStringLiteral("/m/Legacy")});
    reopen();

    // The add starts from the older list, because the current one cannot be decoded, and saves
    // Legacy and New together. The text it overwrites moves to the key numbered 1.
    store().add(QStringLiteral("/m/New"));
    reopen();
    EXPECT_EQ(settings().value(RecordingSourceStore::unreadableSourcesKey(1)).toString(), unreadable);
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("/m/Legacy"), QStringLiteral("/m/New")}));

    // Saving over a readable list keeps nothing aside; a later unreadable value gets a key of its own, and no
    // kept value is ever replaced.
    store().setNotificationsEnabled(true, QStringLiteral("/m/New"));
    EXPECT_FALSE(settings().contains(RecordingSourceStore::unreadableSourcesKey(2)));
    settings().setValue(RecordingSourceStore::sourcesKey, QStringLiteral("garbage"));
    store().add(QStringLiteral("/m/Third"));
    settings().setValue(RecordingSourceStore::sourcesKey, QStringLiteral("more garbage"));
    // Changes an unknown source and so saves nothing, which means nothing is kept aside either.
    // The add after it is what moves "more garbage" to number 3; number 4 staying free shows that
    // the value was not stored twice.
    store().update(RecordingSource::forFolder(QStringLiteral("/m/Nowhere")));
    store().add(QStringLiteral("/m/Fourth"));
    reopen();
    EXPECT_EQ(settings().value(RecordingSourceStore::unreadableSourcesKey(1)).toString(), unreadable);
    EXPECT_EQ(settings().value(RecordingSourceStore::unreadableSourcesKey(2)).toString(), QStringLiteral("garbage"));
    EXPECT_EQ(settings().value(RecordingSourceStore::unreadableSourcesKey(3)).toString(), QStringLiteral("more garbage"));
    EXPECT_FALSE(settings().contains(RecordingSourceStore::unreadableSourcesKey(4)));
    // The literal key is fixed here because values already kept aside in a settings file lie under
    // it.
    EXPECT_EQ(RecordingSourceStore::unreadableSourcesKey(2), QStringLiteral("recordingSourcesV2.unreadable-2"));
}

TEST_F(RecordingSourceStoreTest, ASaveOverAReadableListKeepsNothingAside)
{
    // The first add finds no value at all and the second a readable list. Neither counts as
    // unreadable.
    store().add(QStringLiteral("/m/Inbox"));
    store().add(QStringLiteral("/m/Team"));
    EXPECT_FALSE(settings().contains(RecordingSourceStore::unreadableSourcesKey(1)));
}

TEST_F(RecordingSourceStoreTest, RemovingAllForgetsBothListsAndKeepsTheListKeptAside)
{
    settings().setValue(RecordingSourceStore::sourcesKey, QStringLiteral("garbage"));
    store().add(QStringLiteral("/m/Inbox"));
    // Set after the add, because a save removes the older list and would leave removeAll() nothing
    // to forget there.
    settings().setValue(RecordingSourceStore::legacyFolderPathsKey, QStringList{QStringLiteral("/m/Legacy")});
    reopen();

    store().removeAll();
    reopen();
    EXPECT_EQ(paths(), QStringList());
    EXPECT_FALSE(settings().contains(RecordingSourceStore::sourcesKey));
    EXPECT_FALSE(settings().contains(RecordingSourceStore::legacyFolderPathsKey));
    EXPECT_EQ(settings().value(RecordingSourceStore::unreadableSourcesKey(1)).toString(), QStringLiteral("garbage"));
}

// What a newer version stored in a remembered folder's record goes back with it when the record changes.
TEST_F(RecordingSourceStoreTest, AChangedRecordKeepsWhatANewerVersionStoredInIt)
{
    // scanSchedule is a member the store does not know. Changing another field must write it back,
    // nested object included.
    settings().setValue(RecordingSourceStore::sourcesKey,
                        QByteArray(R"([{"path":"/m/Inbox","isWatching":true,"scanSchedule":{"every":"hour"}}])"));
    store().setNotificationsEnabled(true, QStringLiteral("/m/Inbox"));
    reopen();

    const QJsonObject stored = storedArray().at(0).toObject();
    EXPECT_TRUE(stored.value(QStringLiteral("notificationsEnabled")).toBool());
    EXPECT_EQ(stored.value(QStringLiteral("scanSchedule")).toObject().value(QStringLiteral("every")),
              QJsonValue(QStringLiteral("hour")));
}

// Changes run on workers as well as on the window's thread; each reads the list and writes it back whole.
TEST_F(RecordingSourceStoreTest, ChangesFromTwoThreadsAtOnceAllLand)
{
    store().add(QStringLiteral("/m/Inbox"));
    store().add(QStringLiteral("/m/Team"));
    // The lambda captures this store by value and each thread gets a copy, so changes have to be
    // serialised across copies and not just within one object.
    RecordingSourceStore shared = store();
    constexpr int changesEach = 40;
    const auto learn = [shared](QString folder) mutable {
        // Each thread adds recording-0 to recording-39 to its own folder. Since the whole list is
        // written back, a thread working from an outdated read would erase the other folder's
        // latest identifier and leave it with fewer than 40.
        for (int number = 0; number < changesEach; ++number)
            shared.modify(folder, [&](RecordingSource &source) {
                source.knownRecordingIDs.insert(QStringLiteral("recording-%1").arg(number));
            });
    };
    std::thread inbox(learn, QStringLiteral("/m/Inbox"));
    std::thread team(learn, QStringLiteral("/m/Team"));
    inbox.join();
    team.join();

    reopen();
    for (const RecordingSource &source : store().sources())
        EXPECT_EQ(source.knownRecordingIDs.size(), changesEach) << source.path.toStdString();
}

// A watched folder's record grows with its folder, so an unchanged record is never written again, and a change
// reaches the file before the operation returns, whichever thread made it and whatever event loop it has.
TEST_F(RecordingSourceStoreTest, OnlyAChangeWritesTheFileAndItIsOnDiskWhenTheChangeReturns)
{
    store().add(QStringLiteral("/m/Inbox"));
    RecordingSource inbox = store().sources().first();
    inbox.isWatching = true;
    store().update(inbox);
    // A save puts a new file in place of the old one, so an unchanged identity means that nothing
    // was written.
    const auto writtenFile = [this] {
        const std::optional<QString> identity = fileIdentityAndModificationDate(settings().fileName()).identity;
        return identity.value_or(QString());
    };
    const QString written = writtenFile();
    // A failed lookup also gives an empty text, and two of those would compare equal and hide a
    // write.
    ASSERT_FALSE(written.isEmpty());

    // Three ways to change nothing: the same record, a flag that is already off, and a
    // modification that leaves the source as it was. The last still returns the source it found.
    store().update(inbox);
    store().setNotificationsEnabled(false, inbox.id);
    EXPECT_EQ(store().modify(inbox.id, [](RecordingSource &) {}).source, inbox);
    EXPECT_EQ(writtenFile(), written) << "a change that changed nothing replaced the file";

    // A plain std::thread runs no event loop, so a save left to a later event would not happen.
    // Joining it makes sure that the call has returned before the file is looked at.
    std::thread([store = store(), id = inbox.id]() mutable { store.setNotificationsEnabled(true, id); }).join();
    EXPECT_NE(writtenFile(), written);
    QFile file(settings().fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Unlike reopen(), this does not sync first, so the bytes must already have been on disk.
    open(file.readAll());
    EXPECT_TRUE(store().sources().first().notificationsEnabled);
}

// A store keeps the list it last read; a value written since by anything else is read, not the kept list.
TEST_F(RecordingSourceStoreTest, AStoreReadsAValueWrittenBehindItsBack)
{
    // One store object is used throughout, since a new one would have no remembered list to get
    // wrong.
    RecordingSourceStore kept = store();
    kept.add(QStringLiteral("/m/Inbox"));
    ASSERT_EQ(kept.folderURLs(), QStringList{QStringLiteral("/m/Inbox")});

    settings().setValue(RecordingSourceStore::sourcesKey, QByteArray(R"([{"path":"/m/Team"}])"));
    EXPECT_EQ(kept.folderURLs(), QStringList{QStringLiteral("/m/Team")});
    settings().setValue(RecordingSourceStore::sourcesKey, QByteArray("not json"));
    EXPECT_EQ(kept.folderURLs(), QStringList());
    // Inbox is no longer in the stored value, so there is no source to change and none is
    // returned. Working from the remembered list would have brought it back.
    EXPECT_EQ(kept.modify(QStringLiteral("/m/Inbox"), [](RecordingSource &source) { source.isWatching = true; }).source,
              std::nullopt);
}

// A change the settings file cannot take (a full disk) is refused with the file named, stays in effect for the
// process, and reaches the file with the next write that can be made, even one that changes nothing itself.
TEST_F(RecordingSourceStoreTest, AChangeTheFileCannotTakeIsToldStaysInEffectAndIsWrittenByTheNextWrite)
{
    // Looks at the bytes on disk, because the settings object already shows a change that has not
    // reached the file.
    const auto fileHolds = [this](const char *text) {
        QFile file(settings().fileName());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
    };
    {
        // Saving fails while this object lives, and the enclosing braces end that before the final
        // checks.
        const FileSizeLimit full(16);
        const VoidResult added = store().add(QStringLiteral("/m/Inbox"));
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error().message,
                  QStringLiteral("The settings could not be saved to “%1”.").arg(settings().fileName()));
        EXPECT_EQ(paths(), QStringList{QStringLiteral("/m/Inbox")});
        EXPECT_FALSE(fileHolds("/m/Inbox"));
        // The source is unchanged, but the earlier add is still unsaved, so this call tries to
        // write it and reports the failure too.
        EXPECT_FALSE(store().update(store().sources().first()));
    }
    // The same call succeeds once the limit is gone. It changes nothing itself, yet it carries the
    // pending add to the file.
    EXPECT_TRUE(store().update(store().sources().first()));
    EXPECT_TRUE(fileHolds("/m/Inbox"));
}
