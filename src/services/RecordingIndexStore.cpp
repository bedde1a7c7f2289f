/*
 * Keeps a JSON index of recording entries by reading the file whole, changing entries in memory
 * and writing it back whole. Each kind of write is a small callback that gets the existing entry,
 * or none, and returns the new one, or none to leave things alone. The callbacks run in
 * changeRecordingIndexEntries, which holds the file lock from before the read until after the
 * write. Single-recording writes go through it as a batch of one and then check the returned
 * index, because a batch passes over entries of a higher schema version without an error. No index
 * is cached between calls.
 */
#include "services/RecordingIndexStore.h"

#include "platform/FileContents.h"
#include "platform/FileIdentity.h"
#include "platform/StoreFileLock.h"
#include "services/TranscriptArchive.h"

#include <QDir>

// Copies of the store share this one archive, which is const and so can't be changed through any
// of them.
RecordingIndexStore::RecordingIndexStore(TranscriptArchive archive)
    : m_archive(std::make_shared<const TranscriptArchive>(std::move(archive)))
{
}

const QString RecordingIndexStore::fileName = QStringLiteral("RecordingIndex.json");

RecordingIndexStore::IndexEntryLookup RecordingIndexStore::existingIndexEntry(const RecordingIndex &index,
                                                                      const MeetingRecording &recording)
{
    // The order matters: with entries under both identifiers, the one under the current identifier
    // wins. The key is returned with the entry so that a writer can tell which identifier matched.
    for (const QString &key : {recording.recordingID(), recording.legacyRecordingID()}) {
        if (const auto entry = index.constFind(key); entry != index.constEnd())
            return std::pair{key, *entry};
    }
    return std::nullopt;
}

void RecordingIndexStore::removeLegacyIndexEntry(const IndexEntryLookup &found, const MeetingRecording &recording,
                                             RecordingIndex &index)
{
    // The lookup holds copies of the key and entry, so it stays usable after the removal.
    if (found && found->first != recording.recordingID())
        index.remove(found->first);
}

Result<RecordingIndex> RecordingIndexStore::loadRecordingIndex() const
{
    const Result<QString> root = m_archive->storageDirectory();
    if (!root)
        return std::unexpected(root.error());
    const QString path = QDir(*root).filePath(fileName);
    // A missing file is an empty index, so the first write can create it. A file that exists but
    // fails to load is an error instead, which stops a writer before it could replace the stored
    // entries with an empty index.
    if (!pathExists(path))
        return RecordingIndex{};
    const Result<QJsonObject> object = readJsonObject(path, largestStoreFileSize);
    if (!object)
        return std::unexpected(object.error());
    return recordingIndexFromJson(*object);
}

Result<std::optional<RecordingIndexEntry>> RecordingIndexStore::recordingIndexEntry(const MeetingRecording &recording) const
{
    const Result<RecordingIndex> index = loadRecordingIndex();
    if (!index)
        return std::unexpected(index.error());
    if (IndexEntryLookup found = existingIndexEntry(*index, recording))
        return std::move(found->second);
    // No entry is a success with an empty value; callers must tell it apart from the error
    // returned when the index can't be loaded.
    return std::nullopt;
}

VoidResult RecordingIndexStore::storedByNewerVersion(const RecordingIndex &index, const MeetingRecording &recording)
{
    const IndexEntryLookup found = existingIndexEntry(index, recording);
    if (found && found->second.schemaVersion > RecordingIndexEntry::currentSchemaVersion)
        return std::unexpected(Error::failure(
            QStringLiteral("The status of “%1” was stored by a newer version of Quorvane, so this version leaves it "
                           "unchanged.")
                .arg(recording.folderName)));
    return {};
}

VoidResult RecordingIndexStore::changeRecordingIndexEntry(const MeetingRecording &recording,
                                                      const IndexEntryChange &change) const
{
    const Result<RecordingIndex> changed = changeRecordingIndexEntries({{recording, change}});
    if (!changed)
        return std::unexpected(changed.error());
    // The batch left a newer version's entry in the index untouched, so looking it up again there
    // turns the silent skip into an error. A callback that returned no entry still counts as
    // success.
    return storedByNewerVersion(*changed, recording);
}

Result<RecordingIndex> RecordingIndexStore::changeRecordingIndexEntries(
    const QList<std::pair<MeetingRecording, IndexEntryChange>> &changes) const
{
    const Result<QString> folder = m_archive->storageDirectory();
    if (!folder)
        return std::unexpected(folder.error());
    // The watcher, the queue runner and the notifications each write the index, possibly from other threads or
    // another instance; without the lock a change made between this read and this write would be lost.
    const Result<StoreFileLock> lock = StoreFileLock::forChanging(QDir(*folder).filePath(fileName));
    // The lock lives until this function returns, so it covers the load, the callbacks and the
    // write. Moving the load above it would let another writer's change slip in between and be
    // overwritten.
    if (!lock)
        return std::unexpected(lock.error());
    Result<RecordingIndex> index = loadRecordingIndex();
    if (!index)
        return std::unexpected(index.error());
    bool changed = false;
    for (const auto &[recording, change] : changes) {
        // Looked up in the index as changed so far: when a recording is listed twice, its second
        // callback receives the entry the first one produced.
        const IndexEntryLookup found = existingIndexEntry(*index, recording);
        // Rewriting a newer version's entry as this version's would drop what its fields now mean; the
        // single-recording writers report it (storedByNewerVersion).
        if (found && found->second.schemaVersion > RecordingIndexEntry::currentSchemaVersion)
            continue;
        std::optional<RecordingIndexEntry> entry =
            change(found ? std::optional<RecordingIndexEntry>(found->second) : std::nullopt);
        if (!entry)
            continue;
        removeLegacyIndexEntry(found, recording, *index);
        // These fields are set after the callback, so whatever it put there is replaced, and the
        // entry's own identifier matches the key it is inserted under.
        entry->schemaVersion = RecordingIndexEntry::currentSchemaVersion;
        entry->recordingID = recording.recordingID();
        entry->folderPath = recording.folderPath;
        entry->folderName = recording.folderName;
        index->insert(entry->recordingID, *entry);
        changed = true;
    }
    // With nothing to write the file stays untouched, and the index just loaded is already what a
    // read gives.
    if (!changed)
        return index;

    // The same object is written and converted back for the caller. An entry updated at
    // 10:00:00.700 would otherwise not equal its whole-second form in the file, and a later
    // comparison through readEntry would take it for changed.
    const QJsonObject stored = recordingIndexToJson(*index);
    const Result<QString> root = m_archive->storageDirectory();
    if (!root)
        return std::unexpected(root.error());
    if (VoidResult written = writeFileAtomically(QDir(*root).filePath(fileName), TranscriptArchive::encode(stored)); !written)
        return std::unexpected(written.error());
    // As a read of the file gives it: the stored form keeps dates to the second.
    return recordingIndexFromJson(stored);
}

VoidResult RecordingIndexStore::upsertRecordingIndexEntry(const MeetingRecording &recording, RecordingStatus status,
                                                      const std::optional<QString> &statusDetail) const
{
    // The last member, readEntry, is empty, so this status is written whatever the entry holds by
    // now.
    const Result<RecordingIndex> changed = upsertRecordingIndexEntries({{recording, status, statusDetail, std::nullopt}});
    if (!changed)
        return std::unexpected(changed.error());
    return storedByNewerVersion(*changed, recording);
}

// An update whose entry has changed since it was read is dropped without an error; the returned
// index shows the entry that was kept instead.
Result<RecordingIndex> RecordingIndexStore::upsertRecordingIndexEntries(const QList<RecordingStatusUpdate> &updates) const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<std::pair<MeetingRecording, IndexEntryChange>> changes;
    for (const RecordingStatusUpdate &update : updates) {
        // The reference into `updates` is valid because the callbacks run before this method
        // returns. One `now` gives the whole batch the same update time.
        changes.append({update.recording, [&update, now](const std::optional<RecordingIndexEntry> &existing) {
                            // The outer optional says whether to check, the inner one what to
                            // expect. With an outer value holding no entry, finding an existing
                            // entry is a mismatch and nothing is written. The check runs under the
                            // lock, so no other lock holder can change the entry between it and
                            // the write.
                            if (update.readEntry && *update.readEntry != existing)
                                return std::optional<RecordingIndexEntry>();
                            RecordingIndexEntry entry = existing.value_or(RecordingIndexEntry{});
                            if (!existing)
                                entry.importedAt = update.recording.importedAt;
                            entry.updatedAt = now;
                            entry.status = update.status;
                            entry.statusDetail = update.statusDetail;
                            return std::optional(entry);
                        }});
    }
    return changeRecordingIndexEntries(changes);
}

namespace {

// The change of a recording's index entry that each form of a write makes.
auto discovery(const MeetingRecording &recording, const QString &sourceRootPath, const QDateTime &at)
{
    // Captured by value, since the callback runs after this helper has returned.
    return [recording, sourceRootPath, at](const std::optional<RecordingIndexEntry> &existing) {
        RecordingIndexEntry entry = existing.value_or(RecordingIndexEntry{});
        // Import date and status are set only on a new entry, so discovering a recording again
        // doesn't reset the status it has reached.
        if (!existing) {
            entry.importedAt = recording.importedAt;
            entry.status = RecordingStatus::new_;
        }
        entry.updatedAt = at;
        // Discovered at 09:00 and again at 11:00, an entry keeps 09:00 here while its update time
        // moves to 11:00. An entry first created by a status write has no discovery time yet and
        // gets it now.
        if (!entry.discoveredAt)
            entry.discoveredAt = at;
        entry.sourceRootPath = sourceRootPath;
        return std::optional(entry);
    };
}

auto notificationSent(const QDateTime &at)
{
    return [at](const std::optional<RecordingIndexEntry> &existing) {
        // Without an entry the copy stays empty and is returned as "nothing to write", so an entry
        // must have been created first, by a discovery or a status write.
        std::optional<RecordingIndexEntry> entry = existing;
        if (entry) {
            entry->updatedAt = at;
            entry->notificationSentAt = at;
        }
        return entry;
    };
}

} // namespace

VoidResult RecordingIndexStore::markDiscovered(const MeetingRecording &recording, const QString &sourceRootPath,
                                           const QDateTime &at) const
{
    return changeRecordingIndexEntry(recording, discovery(recording, sourceRootPath, at));
}

VoidResult RecordingIndexStore::markNotificationSent(const MeetingRecording &recording, const QDateTime &at) const
{
    return changeRecordingIndexEntry(recording, notificationSent(at));
}

Result<RecordingIndex> RecordingIndexStore::markDiscovered(const QList<MeetingRecording> &recordings,
                                                       const QString &sourceRootPath, const QDateTime &at) const
{
    QList<std::pair<MeetingRecording, IndexEntryChange>> changes;
    changes.reserve(recordings.size());
    for (const MeetingRecording &recording : recordings)
        changes.append({recording, discovery(recording, sourceRootPath, at)});
    // Entries of a higher schema version are passed over here without an error; a caller that must
    // know can ask storedByNewerVersion about the returned index.
    return changeRecordingIndexEntries(changes);
}

Result<RecordingIndex> RecordingIndexStore::markNotificationsSent(const QList<MeetingRecording> &recordings,
                                                              const QDateTime &at) const
{
    QList<std::pair<MeetingRecording, IndexEntryChange>> changes;
    changes.reserve(recordings.size());
    for (const MeetingRecording &recording : recordings)
        changes.append({recording, notificationSent(at)});
    // If none of the recordings has an entry, the file isn't rewritten and the index comes back as
    // loaded.
    return changeRecordingIndexEntries(changes);
}
