/*
 * Checks how RecordingIndexStore reads and rewrites RecordingIndex.json, a JSON object that maps a
 * recording's identifier to its status entry. The fixture gives a store and its recording a
 * temporary folder. A test then calls the store's writers or plants raw JSON beside them, and
 * looks at the outcome both through the store and in the file. The second look matters because a
 * typed entry cannot show unknown members or tell a missing version from 0. Much of what is
 * checked is what a write must leave alone: other recordings' entries, damaged files and entries
 * of a newer schema version.
 */
#include "services/RecordingIndexStore.h"

#include "RecordingBuilders.h"
#include "platform/FileContents.h"
#include "services/TranscriptArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives times on one fixed day, so that at(9) lies before at(10) and dates can be compared
// exactly. UTC keeps the stored text independent of the machine's time zone: at(10) is written as
// 2026-04-02T10:00:00Z.
QDateTime at(int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 4, 2), QTime(hour, minute), Qt::UTC);
}

// GoogleTest builds a new fixture object for each test, so no index carries over from one test to
// the next.
class RecordingIndexTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests can rely on a usable
    // folder and on two different identifiers.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // A folder identity makes the current identifier differ from the older one.
        m_recording = recordingIn(QStringLiteral("/recordings/Weekly Sync"),
                                  {assetAt(QStringLiteral("/recordings/Weekly Sync/Weekly Sync.m4a"),
                                           RecordingAssetKind::audio)});
        m_recording.persistentID = QStringLiteral("2049:1234:1700000000.5");
        // If the two identifiers were equal, the tests that move an entry from the older key to
        // the current one would pass without any move.
        ASSERT_NE(m_recording.recordingID(), m_recording.legacyRecordingID());
    }

    QString indexPath() const { return m_folder.filePath(QStringLiteral("RecordingIndex.json")); }

    // Parses the file without going through the store, which shows the members exactly as written.
    // Text that is not JSON yields an empty object, so the comparisons after it fail instead of
    // crashing. The check is an EXPECT because a fatal assertion cannot be used in a function that
    // returns a value.
    QJsonObject storedIndex() const
    {
        QFile file(indexPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Plants an index without the store's own checks and replaces the whole file, so it has to run
    // before any store call whose entry should remain. A failed assertion leaves this helper but
    // not the calling test.
    void storeIndex(const QJsonObject &index) const
    {
        ASSERT_TRUE(writeFileAtomically(indexPath(), QJsonDocument(index).toJson()));
    }

    // Two layers are unwrapped here: the Result says whether the index could be read, the optional
    // whether it holds an entry for the recording. If either is missing, the failure is recorded
    // and a default entry returned, so the test goes on to report its other comparisons.
    RecordingIndexEntry entry() const
    {
        const Result<std::optional<RecordingIndexEntry>> found = m_store.recordingIndexEntry(m_recording);
        EXPECT_TRUE(found.has_value());
        EXPECT_TRUE(found.has_value() && found->has_value());
        return found && *found ? **found : RecordingIndexEntry{};
    }

    QTemporaryDir m_folder;
    // Built from m_folder's path, so m_folder has to stay declared above it: members are
    // initialised in the order of their declaration.
    RecordingIndexStore m_store{TranscriptArchive(m_folder.path())};
    MeetingRecording m_recording;
};

// An entry in raw form, without a schemaVersion or the optional members. Its folderPath differs
// from that of the fixture's recording, which makes it visible when a write refreshes the folder.
// The status is plain text, so a test can also store one that the reader rejects, such as "New".
QJsonObject storedEntry(const QString &recordingID, const QString &status)
{
    return QJsonObject{
        {QStringLiteral("recordingID"), recordingID},
        {QStringLiteral("folderPath"), QStringLiteral("/old/place/Weekly Sync")},
        {QStringLiteral("folderName"), QStringLiteral("Weekly Sync")},
        {QStringLiteral("importedAt"), QStringLiteral("2025-12-24T08:00:00Z")},
        {QStringLiteral("updatedAt"), QStringLiteral("2025-12-24T09:00:00Z")},
        {QStringLiteral("status"), status},
    };
}

} // namespace

TEST_F(RecordingIndexTest, WithoutAnIndexNothingIsFoundAndOnlyADiscoveryCreatesTheFile)
{
    const Result<std::optional<RecordingIndexEntry>> found = m_store.recordingIndexEntry(m_recording);
    // A missing file counts as an empty index: the read succeeds and finds no entry. This must
    // stay distinct from a damaged file, which is a failure.
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->has_value());
    // With no entry to put the time in, this succeeds without writing. A notification alone must
    // not bring an entry into being.
    ASSERT_TRUE(m_store.markNotificationSent(m_recording, at(9)));
    EXPECT_FALSE(QFileInfo::exists(indexPath()));

    ASSERT_TRUE(m_store.markDiscovered(m_recording, QStringLiteral("/inbox"), at(10)));
    const RecordingIndexEntry discovered = entry();
    // Comparing the whole entry also covers the fields that must stay unset. The folder and import
    // date come from the recording, while the one time passed, at(10), fills both updatedAt and
    // discoveredAt.
    EXPECT_EQ(discovered, (RecordingIndexEntry{.schemaVersion = 2, .recordingID = m_recording.recordingID(),
                                               .folderPath = m_recording.folderPath,
                                               .folderName = m_recording.folderName,
                                               .importedAt = m_recording.importedAt, .updatedAt = at(10),
                                               .status = RecordingStatus::new_, .statusDetail = std::nullopt,
                                               .discoveredAt = at(10), .sourceRootPath = QStringLiteral("/inbox"),
                                               .notificationSentAt = std::nullopt}));
    const QJsonObject stored = storedIndex();
    EXPECT_EQ(stored.keys(), QStringList{m_recording.recordingID()});
    // The enumerator ends in an underscore because new is a C++ keyword; the stored text has none.
    EXPECT_EQ(stored.value(m_recording.recordingID())[QStringLiteral("status")].toString(), QStringLiteral("new"));
    EXPECT_EQ(stored.value(m_recording.recordingID())[QStringLiteral("discoveredAt")].toString(),
              QStringLiteral("2026-04-02T10:00:00Z"));
}

// Each writer takes some fields from its arguments and keeps the rest of the entry it finds.
TEST_F(RecordingIndexTest, TheThreeWritersMergeTheirFieldsWithTheStoredEntry)
{
    // This writer also creates the entry when there is none. Unlike a discovery, it takes the
    // status from its caller and records no discovery time.
    ASSERT_TRUE(m_store.upsertRecordingIndexEntry(m_recording, RecordingStatus::needsAttention,
                                                  QStringLiteral("The audio could not be read.")));
    RecordingIndexEntry current = entry();
    EXPECT_EQ(current.status, RecordingStatus::needsAttention);
    EXPECT_EQ(current.statusDetail, QStringLiteral("The audio could not be read."));
    EXPECT_EQ(current.importedAt, m_recording.importedAt);
    // The sum of the three tests is false only if all three fields are unset.
    EXPECT_FALSE(current.discoveredAt || current.sourceRootPath || current.notificationSentAt);
    // This writer takes no time argument and uses the clock, so the test allows five seconds of
    // difference, in either direction.
    EXPECT_LE(qAbs(current.updatedAt.secsTo(QDateTime::currentDateTimeUtc())), 5);

    // A later import date of the recording does not replace the one first stored.
    const QDateTime firstImport = m_recording.importedAt;
    m_recording.importedAt = at(23);
    ASSERT_TRUE(m_store.markDiscovered(m_recording, QStringLiteral("/inbox/one"), at(10)));
    current = entry();
    // A discovery sets the status to new only when it creates the entry. Here one exists, so
    // needsAttention and its explanation stay; otherwise a rescan would wipe out the outcome of
    // earlier work.
    EXPECT_EQ(current.status, RecordingStatus::needsAttention);
    EXPECT_EQ(current.statusDetail, QStringLiteral("The audio could not be read."));
    EXPECT_EQ(current.discoveredAt, at(10));
    EXPECT_EQ(current.importedAt, firstImport);

    ASSERT_TRUE(m_store.markNotificationSent(m_recording, at(11)));
    // A second discovery, from another root and two hours later. The first discovery time, 10:00,
    // stays, while the root becomes /inbox/two and updatedAt becomes 12:00. The notification time
    // stored in between is kept.
    ASSERT_TRUE(m_store.markDiscovered(m_recording, QStringLiteral("/inbox/two"), at(12)));
    current = entry();
    EXPECT_EQ(current.discoveredAt, at(10));
    EXPECT_EQ(current.sourceRootPath, QStringLiteral("/inbox/two"));
    EXPECT_EQ(current.notificationSentAt, at(11));
    EXPECT_EQ(current.updatedAt, at(12));

    // Passing no detail clears the stored one, since an explanation belongs to the status it was
    // saved with. The discovery, notification and import fields are not arguments of this call and
    // stay as they were.
    ASSERT_TRUE(m_store.upsertRecordingIndexEntry(m_recording, RecordingStatus::transcriptSaved, std::nullopt));
    current = entry();
    EXPECT_EQ(current.status, RecordingStatus::transcriptSaved);
    EXPECT_EQ(current.statusDetail, std::nullopt);
    EXPECT_EQ(current.discoveredAt, at(10));
    EXPECT_EQ(current.sourceRootPath, QStringLiteral("/inbox/two"));
    EXPECT_EQ(current.notificationSentAt, at(11));
    EXPECT_EQ(current.importedAt, firstImport);
    // A cleared detail is left out of the object altogether. A member stored as null would still
    // count as contained and fail here.
    EXPECT_FALSE(storedIndex().value(m_recording.recordingID()).toObject().contains(QStringLiteral("statusDetail")));
}

TEST_F(RecordingIndexTest, AnEntryUnderTheOlderIdentifierMovesToTheCurrentOneAtTheNextWrite)
{
    // The older identifier appears twice, as the key and inside the entry, so a move has to change
    // both.
    const QJsonObject older = storedEntry(m_recording.legacyRecordingID(), QStringLiteral("inProgress"));
    QJsonObject other = storedEntry(QStringLiteral("other"), QStringLiteral("transcriptSaved"));
    other.insert(QStringLiteral("statusDetail"), QStringLiteral("kept as read"));
    storeIndex({{m_recording.legacyRecordingID(), older}, {QStringLiteral("other"), other}});

    // Reading alone finds it and moves nothing; a stored status comes back as stored.
    RecordingIndexEntry found = entry();
    EXPECT_EQ(found.status, RecordingStatus::inProgress);
    // The stored entry has no schemaVersion, which is read as 0. Reading does not raise it to the
    // current version.
    EXPECT_EQ(found.schemaVersion, 0);
    EXPECT_TRUE(storedIndex().contains(m_recording.legacyRecordingID()));

    // A write for this recording performs the move, even one that merely adds a notification time.
    // It drops the older key, stores the entry under the current one and raises its version from 0
    // to 2, while status and import date come from the older entry.
    ASSERT_TRUE(m_store.markNotificationSent(m_recording, at(11)));
    const QJsonObject stored = storedIndex();
    EXPECT_FALSE(stored.contains(m_recording.legacyRecordingID()));
    const QJsonObject moved = stored.value(m_recording.recordingID()).toObject();
    EXPECT_EQ(moved[QStringLiteral("recordingID")].toString(), m_recording.recordingID());
    EXPECT_EQ(moved[QStringLiteral("schemaVersion")].toInt(), 2);
    EXPECT_EQ(moved[QStringLiteral("status")].toString(), QStringLiteral("inProgress"));
    EXPECT_EQ(moved[QStringLiteral("importedAt")].toString(), QStringLiteral("2025-12-24T08:00:00Z"));
    // The folder follows the recording, which has moved since.
    EXPECT_EQ(moved[QStringLiteral("folderPath")].toString(), m_recording.folderPath);
    // Other recordings' entries go back as they were read, a missing version written as 0.
    other.insert(QStringLiteral("schemaVersion"), 0);
    // Object equality compares all members, so the old folder path and the statusDetail of the
    // other entry must both come through unchanged.
    EXPECT_EQ(stored.value(QStringLiteral("other")).toObject(), other);
}

TEST_F(RecordingIndexTest, ADamagedIndexFailsEveryOperationAndIsLeftByteForByte)
{
    QJsonObject undated = storedEntry(m_recording.recordingID(), QStringLiteral("new"));
    undated.remove(QStringLiteral("updatedAt"));
    QJsonObject otherDateForm = storedEntry(m_recording.recordingID(), QStringLiteral("new"));
    otherDateForm.insert(QStringLiteral("updatedAt"), QStringLiteral("24.12.2025 09:00"));
    // In order: JSON that breaks off, an array in place of the object, a status in the wrong
    // letter case beside a valid entry, an entry without updatedAt, a date in another form, and a
    // text where an entry belongs. The third shows that one bad entry fails the whole index, not
    // just its own recording.
    const QByteArray damaged[] = {
        "{\"broken\": ",
        "[]",
        QJsonDocument(QJsonObject{{m_recording.recordingID(), storedEntry(m_recording.recordingID(), QStringLiteral("New"))},
                                  {QStringLiteral("other"), storedEntry(QStringLiteral("other"), QStringLiteral("new"))}})
            .toJson(),
        QJsonDocument(QJsonObject{{m_recording.recordingID(), undated}}).toJson(),
        QJsonDocument(QJsonObject{{m_recording.recordingID(), otherDateForm}}).toJson(),
        QJsonDocument(QJsonObject{{m_recording.recordingID(), QStringLiteral("not an entry")}}).toJson(),
    };
    for (const QByteArray &contents : damaged) {
        SCOPED_TRACE(contents.toStdString());
        // The file is planted anew for each case, so no case depends on what the one before it
        // left.
        ASSERT_TRUE(writeFileAtomically(indexPath(), contents));
        // A damaged index must be reported and not taken for an empty one. If it were taken as
        // empty, the next write would replace the file with a single entry and lose the rest.
        EXPECT_FALSE(m_store.recordingIndexEntry(m_recording));
        EXPECT_FALSE(m_store.upsertRecordingIndexEntry(m_recording, RecordingStatus::inProgress, std::nullopt));
        EXPECT_FALSE(m_store.markDiscovered(m_recording, QStringLiteral("/inbox"), at(10)));
        EXPECT_FALSE(m_store.markNotificationSent(m_recording, at(11)));
        // An unreadable file becomes an empty byte array here, which equals none of the damaged
        // contents, so a deleted file fails the comparison too.
        EXPECT_EQ(readFileContents(indexPath()).value_or(QByteArray()), contents);
    }
}

TEST_F(RecordingIndexTest, TheFileIsPrettyPrintedWithSortedKeys)
{
    ASSERT_TRUE(m_store.markDiscovered(m_recording, QStringLiteral("/inbox"), at(10)));
    MeetingRecording earlier = recordingIn(QStringLiteral("/recordings/Earlier"), {});
    ASSERT_TRUE(m_store.upsertRecordingIndexEntry(earlier, RecordingStatus::notTranscribed, std::nullopt));

    const QByteArray contents = readFileContents(indexPath()).value_or(QByteArray());
    // The identifiers are sorted here instead of assuming which recording comes first, because the
    // order in the file follows the identifier and not the order of the writes.
    const QStringList ids = [&] {
        QStringList sorted{m_recording.recordingID(), earlier.recordingID()};
        sorted.sort();
        return sorted;
    }();
    EXPECT_LT(contents.indexOf(ids[0].toUtf8()), contents.indexOf(ids[1].toUtf8()));
    EXPECT_LT(contents.indexOf("\"discoveredAt\""), contents.indexOf("\"folderName\""));
    EXPECT_LT(contents.indexOf("\"folderName\""), contents.indexOf("\"status\""));
    // Eight spaces are two levels of four: the index object and the entry inside it.
    EXPECT_TRUE(contents.contains("\n        \"status\": \"notTranscribed\""));
}

// Nothing a newer version stored is lost to a rewrite here: members this version does not read stay in every
// entry, and an entry of a newer version is left exactly as it is, its recording's writers refusing to change
// it and saying why.
TEST_F(RecordingIndexTest, WhatANewerVersionStoredSurvivesEveryWrite)
{
    QJsonObject newer = storedEntry(m_recording.recordingID(), QStringLiteral("needsAttention"));
    // One above the 2 that this store writes, which is what makes the entry untouchable for it.
    newer.insert(QStringLiteral("schemaVersion"), 3);
    newer.insert(QStringLiteral("attempts"), QJsonArray{QStringLiteral("2026-04-01T10:00:00Z")});
    const MeetingRecording other = recordingIn(QStringLiteral("/recordings/Other"), {});
    QJsonObject withUnknownMember = storedEntry(other.recordingID(), QStringLiteral("new"));
    // This entry has the store's own version, so it may be changed. Its unknown priority member
    // must still survive.
    withUnknownMember.insert(QStringLiteral("schemaVersion"), 2);
    withUnknownMember.insert(QStringLiteral("priority"), QJsonObject{{QStringLiteral("level"), 1}});
    storeIndex({{m_recording.recordingID(), newer}, {other.recordingID(), withUnknownMember}});
    const QByteArray stored = readFileContents(indexPath()).value_or(QByteArray());

    // A newer entry can still be read; it is the writers that refuse it.
    EXPECT_EQ(entry().schemaVersion, 3);
    // The three calls run while the array is being filled, so the single comparison of the bytes
    // after the loop covers them together.
    const VoidResult refusals[] = {
        m_store.upsertRecordingIndexEntry(m_recording, RecordingStatus::inProgress, std::nullopt),
        m_store.markDiscovered(m_recording, QStringLiteral("/inbox"), at(10)),
        m_store.markNotificationSent(m_recording, at(11)),
    };
    for (const VoidResult &refusal : refusals) {
        // The message can be read only from a failed result, so this check has to be fatal and
        // come first.
        ASSERT_FALSE(refusal);
        EXPECT_EQ(refusal.error().message, QStringLiteral("The status of “Weekly Sync” was stored by a newer version of "
                                                          "Quorvane, so this version leaves it unchanged."));
    }
    EXPECT_EQ(readFileContents(indexPath()).value_or(QByteArray()), stored);

    // A newer entry blocks changes to its own recording but not to others in the same file. This
    // call rewrites the file, and the newer entry has to come out with the same members and
    // values.
    ASSERT_TRUE(m_store.upsertRecordingIndexEntry(other, RecordingStatus::transcriptSaved, std::nullopt));
    const QJsonObject rewritten = storedIndex();
    EXPECT_EQ(rewritten.value(m_recording.recordingID()).toObject(), newer);
    const QJsonObject otherEntry = rewritten.value(other.recordingID()).toObject();
    EXPECT_EQ(otherEntry.value(QStringLiteral("status")).toString(), QStringLiteral("transcriptSaved"));
    EXPECT_EQ(otherEntry.value(QStringLiteral("priority")), withUnknownMember.value(QStringLiteral("priority")));
}

TEST_F(RecordingIndexTest, ManyStatusesAreStoredTogetherAndAnOlderKeyMovesToTheCurrentOne)
{
    const MeetingRecording other = recordingIn(QStringLiteral("/recordings/Retro"), {});
    const MeetingRecording untouched = recordingIn(QStringLiteral("/recordings/Planning"), {});
    ASSERT_TRUE(m_store.markDiscovered(untouched, QStringLiteral("/inbox"), at(9)));
    // The first value() opens the Result, the second the optional inside it. The entry is kept
    // whole so that the test can later show that the batch did not touch it, not even its
    // updatedAt.
    const RecordingIndexEntry untouchedEntry = m_store.recordingIndexEntry(untouched).value().value();
    // Copying a real entry gives the older one all the members of the current form. The
    // identifier, status and discovery time are then changed; 08:00 differs from the 09:00 of the
    // source, so the two can be told apart after the move.
    RecordingIndexEntry older = untouchedEntry;
    older.recordingID = m_recording.legacyRecordingID();
    older.status = RecordingStatus::inProgress;
    older.discoveredAt = at(8);
    QJsonObject stored = storedIndex();
    stored.insert(m_recording.legacyRecordingID(), older.toJson());
    storeIndex(stored);

    // The last member of each item is the entry its status was worked out from. With nullopt there
    // is no such condition and the status is stored whatever the index holds, which is why the
    // interrupted status replaces inProgress here.
    const Result<RecordingIndex> written = m_store.upsertRecordingIndexEntries({
        {m_recording, RecordingStatus::needsAttention, QStringLiteral("The previous transcription was interrupted."),
         std::nullopt},
        {other, RecordingStatus::notTranscribed, std::nullopt, std::nullopt},
    });

    const Result<RecordingIndex> index = m_store.loadRecordingIndex();
    ASSERT_TRUE(index);
    // Both sides are Results and index has been shown to be a success, so equality also proves
    // that the batch succeeded.
    EXPECT_EQ(written, index) << "the index returned is the one on disk";
    QStringList ids{m_recording.recordingID(), other.recordingID(), untouched.recordingID()};
    ids.sort();
    EXPECT_EQ(index->keys(), ids) << "one entry each, the older key gone";
    EXPECT_EQ(index->value(untouched.recordingID()), untouchedEntry);
    const RecordingIndexEntry moved = index->value(m_recording.recordingID());
    EXPECT_EQ(moved.status, RecordingStatus::needsAttention);
    EXPECT_EQ(moved.statusDetail, QStringLiteral("The previous transcription was interrupted."));
    EXPECT_EQ(moved.discoveredAt, at(8)) << "the older entry's other fields stay";
    EXPECT_EQ(index->value(other.recordingID()).status, RecordingStatus::notTranscribed);
    // An entry created by the batch takes its import date from the recording, as one created by a
    // single write does.
    EXPECT_EQ(index->value(other.recordingID()).importedAt, other.importedAt);
}

// A status worked out on another thread from an earlier reading is stored only over the entry it was worked out
// from: a status saved since stays.
TEST_F(RecordingIndexTest, AStatusWorkedOutFromAnEarlierReadingLeavesANewerEntryAlone)
{
    const MeetingRecording unlisted = recordingIn(QStringLiteral("/recordings/Retro"), {});
    // The read succeeds but finds nothing, so readBefore is an empty optional. Passed on below, it
    // means that no entry existed at the time, which is a condition and differs from passing
    // nullopt.
    const std::optional<RecordingIndexEntry> readBefore = m_store.recordingIndexEntry(m_recording).value();
    ASSERT_FALSE(readBefore);
    ASSERT_TRUE(m_store.upsertRecordingIndexEntry(m_recording, RecordingStatus::inProgress, std::nullopt));

    // The first item expects no entry, but inProgress has been stored since, so its notTranscribed
    // is dropped. The second also expects none, finds none and is written.
    const Result<RecordingIndex> written = m_store.upsertRecordingIndexEntries({
        {m_recording, RecordingStatus::notTranscribed, std::nullopt, readBefore},
        {unlisted, RecordingStatus::notTranscribed, std::nullopt, std::optional<RecordingIndexEntry>()},
    });

    // An item that is passed over does not make the batch fail. The caller learns the outcome from
    // the returned index, which holds the newer status.
    ASSERT_TRUE(written);
    EXPECT_EQ(m_store.loadRecordingIndex().value(), *written);
    EXPECT_EQ(written->value(m_recording.recordingID()).status, RecordingStatus::inProgress);
    EXPECT_EQ(written->value(unlisted.recordingID()).status, RecordingStatus::notTranscribed)
        << "an entry still as it was read is written";
}

// A watched folder's burst of new meetings is recorded in one write, however many there are; a recording a newer
// version stored stays as that version left it.
TEST_F(RecordingIndexTest, ManyDiscoveriesAndTheirNotificationsAreStoredTogether)
{
    QJsonObject newer = storedEntry(m_recording.recordingID(), QStringLiteral("needsAttention"));
    newer.insert(QStringLiteral("schemaVersion"), 3);
    const MeetingRecording retro = recordingIn(QStringLiteral("/recordings/Retro"), {});
    const MeetingRecording planning = recordingIn(QStringLiteral("/recordings/Planning"), {});
    // This replaces the whole file, so it must come before the discovery below, whose entry would
    // otherwise be lost.
    storeIndex({{m_recording.recordingID(), newer}});
    ASSERT_TRUE(m_store.markDiscovered(retro, QStringLiteral("/earlier"), at(9)));

    // The batch passes over the newer entry and still succeeds, whereas the call for a single
    // recording returns an error. One such entry must not keep the other meetings of a burst from
    // being recorded.
    const Result<RecordingIndex> discovered =
        m_store.markDiscovered({m_recording, retro, planning}, QStringLiteral("/inbox"), at(10));
    ASSERT_TRUE(discovered);
    EXPECT_EQ(m_store.loadRecordingIndex().value(), *discovered);
    EXPECT_EQ(storedIndex().value(m_recording.recordingID()).toObject(), newer);
    const RecordingIndexEntry retroEntry = discovered->value(retro.recordingID());
    EXPECT_EQ(retroEntry.discoveredAt, at(9)) << "the first discovery counts";
    EXPECT_EQ(retroEntry.sourceRootPath, QStringLiteral("/inbox"));
    const RecordingIndexEntry planningEntry = discovered->value(planning.recordingID());
    EXPECT_EQ(planningEntry.discoveredAt, at(10));
    EXPECT_EQ(planningEntry.status, RecordingStatus::new_);
    EXPECT_FALSE(RecordingIndexStore::storedByNewerVersion(*discovered, m_recording));

    const MeetingRecording unknown = recordingIn(QStringLiteral("/recordings/Unknown"), {});
    // The batch covers two known recordings and one without an entry. The missing one is skipped
    // without an error, just as a single notification without an entry is.
    const Result<RecordingIndex> notified = m_store.markNotificationsSent({retro, planning, unknown}, at(11));
    ASSERT_TRUE(notified);
    EXPECT_EQ(notified->value(retro.recordingID()).notificationSentAt, at(11));
    EXPECT_EQ(notified->value(planning.recordingID()).notificationSentAt, at(11));
    EXPECT_FALSE(notified->contains(unknown.recordingID())) << "only an existing entry gets the time";
    EXPECT_EQ(storedIndex().value(m_recording.recordingID()).toObject(), newer);
}
