/*
 * Checks how the store keeps the transcription queue in one JSON file: what a save writes, what a
 * load accepts, and what happens to a file that cannot be read. The tests work from both ends.
 * Some save a snapshot and look at the bytes, others put bytes at the queue's path and look at
 * what load and save make of them. A load is more than a read, since it puts items that were in
 * progress back into the queue. A damaged file fails the load and stays where it is until the next
 * save moves it aside.
 */
#include "services/AutoTranscriptionQueueStore.h"

#include "MediaFixtures.h"
#include "RecordingBuilders.h"
#include "platform/FileContents.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The time is in UTC and on a whole second, because the store drops fractions and a finer time
// would not compare equal after a load. at(9, 1) is stored as 2026-03-02T09:01:15Z.
QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute, 15), Qt::UTC);
}

// The minute tells items apart: it goes into the folder, the persistent ID and both times, so it
// has to stay within 0 to 59. The id is random, so two calls with the same arguments give unequal
// items and a test must compare against the snapshot it kept.
AutoTranscriptionQueueItem item(AutoTranscriptionQueueState state, std::optional<QString> detail, int minute)
{
    MeetingRecording recording = recordingIn(QStringLiteral("/meetings/Weekly %1").arg(minute),
                                             {assetAt(QStringLiteral("/meetings/Weekly/audio.m4a"), RecordingAssetKind::audio),
                                              assetAt(QStringLiteral("/meetings/Weekly/chat.txt"), RecordingAssetKind::chatText)});
    // 61.5 has an exact binary form, so the duration can be compared for equality after its trip
    // through JSON text.
    recording.assets[0].durationSeconds = 61.5;
    recording.persistentID = QStringLiteral("64769:%1:1700000000").arg(minute);
    return AutoTranscriptionQueueItem{
        .id = QUuid::createUuid(),
        .recordingID = recording.recordingID(),
        .recording = recording,
        .sourceID = QStringLiteral("/meetings"),
        .model = WhisperModel::multilingualQuality,
        .language = TranscriptionLanguage::chinese,
        .createdAt = at(9, minute),
        .updatedAt = at(10, minute),
        .state = state,
        .statusDetail = std::move(detail),
    };
}

// Each test gets its own temporary folder, so no queue file or set-aside copy carries over from
// one test to the next.
class AutoTranscriptionQueueStoreTest : public ::testing::Test {
protected:
    // A file that is missing or cannot be read comes back as an empty array, the same as an empty
    // file.
    QByteArray fileContents() const { return readFileContents(queuePath).value_or(QByteArray()); }

    // Every file but the lock file that a change leaves beside the queue, which holds nothing.
    QStringList folderEntries() const
    {
        // Hidden files are listed too, so a leftover with a leading dot would show up in the
        // counts. Sorting by name lets a test rely on the position of an entry.
        QStringList entries = QDir(storage).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        entries.removeAll(QStringLiteral(".AutoTranscriptionQueue.json.lock"));
        return entries;
    }

    // The stored form of the snapshot with one member of its first item changed.
    QByteArray withFirstItemMember(const AutoTranscriptionQueueSnapshot &snapshot, const QString &key,
                                   const QJsonValue &value) const
    {
        // The snapshot needs at least one item, since the first one is replaced by position.
        // Undefined takes the member out, while Null stays in the file as a stored null.
        QJsonObject object = snapshot.toJson();
        QJsonArray items = object.value(QStringLiteral("items")).toArray();
        QJsonObject first = items.at(0).toObject();
        if (value.isUndefined())
            first.remove(key);
        else
            first.insert(key, value);
        // The JSON classes hand out copies, so the changed item has to go back into the array and
        // the array back into the object.
        items.replace(0, first);
        object.insert(QStringLiteral("items"), items);
        return QJsonDocument(object).toJson();
    }

    // The members below are built from this one in the order they are declared, and destroyed in
    // reverse, so the store is gone before the folder is removed.
    QTemporaryDir folder;
    QString storage = folder.filePath(QStringLiteral("Quorvane"));
    QString queuePath = storage + QStringLiteral("/AutoTranscriptionQueue.json");
    AutoTranscriptionQueueStore store{storage};
};

} // namespace

// A missing file is a successful load of the empty queue, not an error.
TEST_F(AutoTranscriptionQueueStoreTest, NoFileIsAnEmptyQueueAndWritesNothing)
{
    const Result<AutoTranscriptionQueueSnapshot> loaded = store.load();
    ASSERT_TRUE(loaded) << loaded.error().message.toStdString();
    EXPECT_EQ(*loaded, AutoTranscriptionQueueSnapshot::empty());
    EXPECT_TRUE(QFileInfo(storage).isDir()) << "the storage folder is made";
    EXPECT_EQ(folderEntries(), QStringList());
}

// Saves three items, two with a detail and one without, then checks the loaded values and the
// stored text separately.
TEST_F(AutoTranscriptionQueueStoreTest, SavedQueueComesBackAsItWas)
{
    const AutoTranscriptionQueueSnapshot snapshot{
        .isPaused = true,
        .items = {item(AutoTranscriptionQueueState::queued, std::nullopt, 1),
                  item(AutoTranscriptionQueueState::canceled, QStringLiteral("Canceled"), 2),
                  item(AutoTranscriptionQueueState::completed, QStringLiteral("Transcript saved locally"), 3)},
    };
    ASSERT_TRUE(store.save(snapshot));
    // Kept to compare with the second save: saving what was loaded must give the same bytes, so
    // the text depends on the contents alone.
    const QByteArray first = fileContents();
    const Result<AutoTranscriptionQueueSnapshot> loaded = store.load();
    ASSERT_TRUE(loaded) << loaded.error().message.toStdString();
    EXPECT_EQ(*loaded, snapshot);

    // The stored text is stable and in the documented form.
    ASSERT_TRUE(store.save(*loaded));
    EXPECT_EQ(fileContents(), first);
    const QString text = QString::fromUtf8(first);
    EXPECT_TRUE(text.contains(QStringLiteral("\"state\": \"canceled\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"createdAt\": \"2026-03-02T09:01:15Z\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"importedAt\": \"2026-03-01T09:00:00Z\"")));
    // QUuid writes lower-case digits, while the store writes upper-case ones, hence the
    // conversion.
    EXPECT_TRUE(text.contains(QStringLiteral("\"id\": \"") + snapshot.items[0].id.toString(QUuid::WithoutBraces).toUpper()));
    EXPECT_EQ(text.count(QStringLiteral("\"statusDetail\"")), 2) << "no member for an item without a detail";
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\n    \"isPaused\": true,\n    \"items\": [")));

    // Fractions of a second are not kept.
    AutoTranscriptionQueueSnapshot fractional = snapshot;
    // The first item's 10:01:15.250 has to come back as 10:01:15. A quarter of a second would
    // vanish by cutting or by rounding, so this does not settle which of the two is used.
    fractional.items[0].updatedAt = fractional.items[0].updatedAt.addMSecs(250);
    ASSERT_TRUE(store.save(fractional));
    EXPECT_EQ(store.load()->items[0].updatedAt, snapshot.items[0].updatedAt);
}

TEST_F(AutoTranscriptionQueueStoreTest, ReadingIsStrict)
{
    // The item is in the failed state, which a load leaves alone. With one in progress the load
    // would rewrite the file, and the comparisons with the snapshot below would not hold.
    const AutoTranscriptionQueueSnapshot snapshot{.isPaused = false,
                                                  .items = {item(AutoTranscriptionQueueState::failed,
                                                                 QStringLiteral("No usable audio"), 1)}};
    QJsonObject withoutPause = snapshot.toJson();
    withoutPause.remove(QStringLiteral("isPaused"));
    QJsonObject withoutItems = snapshot.toJson();
    withoutItems.remove(QStringLiteral("items"));
    // Each of these but the last is the valid snapshot with a single thing wrong, so a failure
    // points at one rule. One bad member in one item is enough to refuse the whole file.
    const std::pair<const char *, QByteArray> unreadable[] = {
        {"no isPaused", QJsonDocument(withoutPause).toJson()},
        {"no items", QJsonDocument(withoutItems).toJson()},
        {"state spelled cancelled", withFirstItemMember(snapshot, QStringLiteral("state"), QStringLiteral("cancelled"))},
        {"unknown model", withFirstItemMember(snapshot, QStringLiteral("model"), QStringLiteral("large"))},
        {"malformed id", withFirstItemMember(snapshot, QStringLiteral("id"), QStringLiteral("not-a-uuid"))},
        {"date without a zone", withFirstItemMember(snapshot, QStringLiteral("createdAt"),
                                                    QStringLiteral("2026-03-02T09:01:15"))},
        {"date as a number", withFirstItemMember(snapshot, QStringLiteral("updatedAt"), 794000000)},
        {"no sourceID", withFirstItemMember(snapshot, QStringLiteral("sourceID"), QJsonValue::Undefined)},
        {"no recording", withFirstItemMember(snapshot, QStringLiteral("recording"), QJsonValue::Undefined)},
        {"not JSON", "{\"isPaused\": false, \"items\": ["},
    };
    for (const auto &[name, contents] : unreadable) {
        writeTextFile(queuePath, contents);
        EXPECT_FALSE(store.load()) << name;
        // Loading does not move or repair the damaged file; that is left to the next save.
        EXPECT_EQ(fileContents(), contents) << "an unreadable file is left as it is: " << name;
    }

    // A null detail and a missing one mean the same when read, and both are written back as no
    // member at all.
    const std::pair<const char *, QByteArray> readable[] = {
        {"null detail", withFirstItemMember(snapshot, QStringLiteral("statusDetail"), QJsonValue::Null)},
        {"no detail", withFirstItemMember(snapshot, QStringLiteral("statusDetail"), QJsonValue::Undefined)},
    };
    for (const auto &[name, contents] : readable) {
        writeTextFile(queuePath, contents);
        const Result<AutoTranscriptionQueueSnapshot> loaded = store.load();
        ASSERT_TRUE(loaded) << name << ": " << loaded.error().message.toStdString();
        EXPECT_EQ(loaded->items[0].statusDetail, std::nullopt) << name;
        ASSERT_TRUE(store.save(*loaded));
        EXPECT_FALSE(fileContents().contains("statusDetail")) << name;
    }

    // An upper- or lower-case id and members the store does not know are fine.
    writeTextFile(queuePath, withFirstItemMember(snapshot, QStringLiteral("id"),
                                                 snapshot.items[0].id.toString(QUuid::WithoutBraces).toLower()));
    EXPECT_EQ(store.load()->items[0].id, snapshot.items[0].id);
    writeTextFile(queuePath, withFirstItemMember(snapshot, QStringLiteral("priority"), 3));
    // The extra member does not make the loaded snapshot differ from the one it was added to.
    EXPECT_EQ(store.load(), snapshot);
}

// Items at positions 0 and 2 are in progress, one with a detail and one without, placed among
// other states to show that the load changes just those two and keeps the order.
TEST_F(AutoTranscriptionQueueStoreTest, ItemsCutOffByTheLastLaunchReturnToTheQueue)
{
    const AutoTranscriptionQueueSnapshot snapshot{
        .isPaused = true,
        .items = {item(AutoTranscriptionQueueState::inProgress, QStringLiteral("Transcribing locally"), 1),
                  item(AutoTranscriptionQueueState::failed, QStringLiteral("Model missing"), 2),
                  item(AutoTranscriptionQueueState::inProgress, std::nullopt, 3),
                  item(AutoTranscriptionQueueState::canceled, QStringLiteral("Canceled"), 4),
                  item(AutoTranscriptionQueueState::completed, QStringLiteral("Transcript saved locally"), 5),
                  item(AutoTranscriptionQueueState::queued, std::nullopt, 6)},
    };
    ASSERT_TRUE(store.save(snapshot));
    // Stored times lose their fraction, so a change made at 12:00:05.7 may read 12:00:05.0, which
    // is earlier than a clock read at 12:00:05.6. Going back one second keeps the comparison below
    // true.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    const Result<AutoTranscriptionQueueSnapshot> loaded = store.load();
    ASSERT_TRUE(loaded) << loaded.error().message.toStdString();
    EXPECT_TRUE(loaded->isPaused);
    ASSERT_EQ(loaded->items.size(), snapshot.items.size());
    for (qsizetype index = 0; index < snapshot.items.size(); ++index) {
        const AutoTranscriptionQueueItem &original = snapshot.items[index];
        const AutoTranscriptionQueueItem &now = loaded->items[index];
        // The whole item is compared here, so even a fresh updatedAt on an item that was not in
        // progress would fail.
        if (original.state != AutoTranscriptionQueueState::inProgress) {
            EXPECT_EQ(now, original) << index;
            continue;
        }
        EXPECT_EQ(now.state, AutoTranscriptionQueueState::queued) << index;
        // The new text replaces an earlier detail (item 0) and fills in a missing one (item 2).
        EXPECT_EQ(now.statusDetail, QStringLiteral("Interrupted by relaunch; ready to resume")) << index;
        EXPECT_GE(now.updatedAt, before) << index;
        EXPECT_EQ(now.createdAt, original.createdAt) << index;
    }
    // The change is on disk at once.
    const Result<AutoTranscriptionQueueSnapshot> reread = store.load();
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->items[0].state, AutoTranscriptionQueueState::queued);
    EXPECT_EQ(reread->items[2].statusDetail, QStringLiteral("Interrupted by relaunch; ready to resume"));
}

TEST_F(AutoTranscriptionQueueStoreTest, NothingToFixMeansNoRewrite)
{
    // Written by hand, compact and unsorted: a rewrite would show.
    const AutoTranscriptionQueueSnapshot snapshot{
        .isPaused = false, .items = {item(AutoTranscriptionQueueState::failed, QStringLiteral("Model missing"), 1)}};
    // Neither input looks like what a save writes, which is indented and has isPaused before
    // items. Comparing the bytes therefore shows whether the load wrote anything.
    const QByteArray inputs[] = {
        "{\"items\":[],\"isPaused\":true}",
        QJsonDocument(snapshot.toJson()).toJson(QJsonDocument::Compact),
    };
    for (const QByteArray &contents : inputs) {
        writeTextFile(queuePath, contents);
        ASSERT_TRUE(store.load());
        EXPECT_EQ(fileContents(), contents);
    }
    // The file still holds the second input from the loop, so this is its contents read once more.
    EXPECT_EQ(store.load(), snapshot);
}

TEST_F(AutoTranscriptionQueueStoreTest, UnreadableFileIsSetAsideBeforeTheFirstSave)
{
    // This is well-formed JSON with an item the store refuses, so being set aside does not take a
    // syntax error.
    const QByteArray damaged = "{\"isPaused\": false, \"items\": [{\"state\": \"cancelled\"}]}";
    writeTextFile(queuePath, damaged);
    EXPECT_FALSE(store.load());

    const AutoTranscriptionQueueSnapshot snapshot{.isPaused = true, .items = {}};
    ASSERT_TRUE(store.save(snapshot));
    const QStringList entries = folderEntries();
    // One entry is the new queue, the other the damaged file under its new name.
    ASSERT_EQ(entries.size(), 2) << entries.join(QLatin1Char(' ')).toStdString();
    // The names are the same up to the first dot, and "json" sorts before "unreadable", so the
    // queue comes first.
    EXPECT_EQ(entries[0], QStringLiteral("AutoTranscriptionQueue.json"));
    // The name carries a date and time to the second, as in 20260302T090115Z, and still ends in
    // .json.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^AutoTranscriptionQueue\\.unreadable-\\d{8}T\\d{6}Z\\.json$"))
                    .match(entries[1])
                    .hasMatch())
        << entries[1].toStdString();
    EXPECT_EQ(readFileContents(QDir(storage).filePath(entries[1])).value_or(QByteArray()), damaged);
    EXPECT_EQ(store.load(), snapshot);

    // The set-aside happens once: later saves replace the readable file.
    ASSERT_TRUE(store.save(AutoTranscriptionQueueSnapshot::empty()));
    // Were the readable file set aside as well, there would be three entries here.
    EXPECT_EQ(folderEntries().size(), 2);

    // A second damaged file within the same second keeps its own name.
    writeTextFile(queuePath, "garbage");
    ASSERT_TRUE(store.save(snapshot));
    writeTextFile(queuePath, "more garbage");
    ASSERT_TRUE(store.save(snapshot));
    // Two entries from before and one for each damaged file make four. Had the second taken the
    // name of the first, there would be three and one file's contents would be lost.
    EXPECT_EQ(folderEntries().size(), 4);
}

// Members a newer version stored in the file (beside the queue, in an item, in an item's recording) are written
// back by every save here: a save of what was loaded loses none of them, whatever changed in it.
TEST_F(AutoTranscriptionQueueStoreTest, MembersOfANewerVersionAreKept)
{
    // The first item is in progress, so the load itself writes the file once before the test
    // saves. The added members have to survive both writes.
    const AutoTranscriptionQueueSnapshot snapshot{
        .isPaused = false,
        .items = {item(AutoTranscriptionQueueState::inProgress, std::nullopt, 1),
                  item(AutoTranscriptionQueueState::queued, std::nullopt, 2)}};
    QJsonObject object = snapshot.toJson();
    object.insert(QStringLiteral("pausedUntil"), QStringLiteral("2026-03-02T12:00:00Z"));
    QJsonArray items = object.value(QStringLiteral("items")).toArray();
    for (qsizetype index = 0; index < items.size(); ++index) {
        QJsonObject stored = items.at(index).toObject();
        stored.insert(QStringLiteral("priority"), int(index));
        QJsonObject recording = stored.value(QStringLiteral("recording")).toObject();
        recording.insert(QStringLiteral("calendarEventID"), QStringLiteral("event-%1").arg(index));
        stored.insert(QStringLiteral("recording"), recording);
        items.replace(index, stored);
    }
    object.insert(QStringLiteral("items"), items);
    writeTextFile(queuePath, QJsonDocument(object).toJson());

    // The load puts the first item back into the queue and rewrites the file.
    Result<AutoTranscriptionQueueSnapshot> loaded = store.load();
    ASSERT_TRUE(loaded) << loaded.error().message.toStdString();
    // Changes are made at each level, to the queue, to an item and to an item's recording, before
    // the snapshot is saved.
    loaded->isPaused = true;
    loaded->items[1].state = AutoTranscriptionQueueState::completed;
    loaded->items[1].statusDetail = QStringLiteral("Transcript saved locally");
    loaded->items[1].recording.assets.removeLast();
    ASSERT_TRUE(store.save(*loaded));

    const QJsonObject saved = QJsonDocument::fromJson(fileContents()).object();
    EXPECT_EQ(saved.value(QStringLiteral("pausedUntil")).toString(), QStringLiteral("2026-03-02T12:00:00Z"));
    EXPECT_TRUE(saved.value(QStringLiteral("isPaused")).toBool());
    const QJsonArray savedItems = saved.value(QStringLiteral("items")).toArray();
    ASSERT_EQ(savedItems.size(), 2);
    // The stored values are 0 and 1. The default of -1 keeps a lost member from passing as the 0
    // of the first item.
    for (qsizetype index = 0; index < savedItems.size(); ++index)
        EXPECT_EQ(savedItems.at(index)[QStringLiteral("priority")].toInt(-1), index);
    EXPECT_EQ(savedItems.at(0)[QStringLiteral("state")].toString(), QStringLiteral("queued"));
    // This recording was not touched, so it must equal the stored one in full, including its
    // calendarEventID of "event-0".
    EXPECT_EQ(savedItems.at(0)[QStringLiteral("recording")].toObject(), items.at(0)[QStringLiteral("recording")].toObject());
    // A recording changed since it was read is written as it is now.
    EXPECT_EQ(savedItems.at(1)[QStringLiteral("recording")].toObject(), loaded->items[1].recording.toJson());
}
