#pragma once

#include "models/Error.h"
#include "models/MeetingRecording.h"
#include "models/RecordingIndex.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class TranscriptArchive;

// The recording index ("RecordingIndex.json") beside the transcripts: the stored status of every recording dealt
// with. It has several writers: each change of it holds the index file's lock, which every store of the folder
// shares, in this process and in others.
//
// Every entry is written back with the members this version does not read. An entry that a newer version wrote
// (a higher "schemaVersion") is never changed here: the writers fail for its recording and say why.
class RecordingIndexStore {
public:
    explicit RecordingIndexStore(TranscriptArchive archive);

    // The whole index, for a reader that needs the entries of many recordings. Writes nothing.
    Result<RecordingIndex> loadRecordingIndex() const;
    // The recording's entry under its identifier, else under its older identifier. Writes nothing.
    Result<std::optional<RecordingIndexEntry>> recordingIndexEntry(const MeetingRecording &recording) const;
    // Stores a status and its detail (none clears the detail), creating the entry when there is none.
    VoidResult upsertRecordingIndexEntry(const MeetingRecording &recording, RecordingStatus status,
                                         const std::optional<QString> &statusDetail) const;
    struct RecordingStatusUpdate {
        MeetingRecording recording;
        RecordingStatus status = RecordingStatus::new_;
        std::optional<QString> statusDetail;
        // When given, the status is written only while the recording's entry is still the one given (none: it
        // had none): a status worked out from an earlier reading of the index, on another thread, must not
        // overwrite one saved since.
        std::optional<std::optional<RecordingIndexEntry>> readEntry;
    };
    // The same for many recordings, with one read and one write of the index for all of them. Returns the
    // index as a read of the file now gives it.
    Result<RecordingIndex> upsertRecordingIndexEntries(const QList<RecordingStatusUpdate> &updates) const;
    // A watched folder reported the recording as stable and new. The first discovery time is kept; the
    // folder is always the latest one's.
    VoidResult markDiscovered(const MeetingRecording &recording, const QString &sourceRootPath,
                              const QDateTime &at) const;
    // Only a recording that already has an entry gets the time; nothing is written for any other.
    VoidResult markNotificationSent(const MeetingRecording &recording, const QDateTime &at) const;
    // The same two for all the recordings a watched folder reported at once, with one read and one write of the
    // index for all of them, so a burst of new meetings costs one rewrite instead of one per meeting. Entries a
    // newer version wrote are left alone (storedByNewerVersion says why). Return the index as a read of the
    // file now gives it.
    Result<RecordingIndex> markDiscovered(const QList<MeetingRecording> &recordings, const QString &sourceRootPath,
                                          const QDateTime &at) const;
    Result<RecordingIndex> markNotificationsSent(const QList<MeetingRecording> &recordings, const QDateTime &at) const;
    // The newer version's refusal for a recording whose entry a newer version wrote.
    static VoidResult storedByNewerVersion(const RecordingIndex &index, const MeetingRecording &recording);

    using IndexEntryLookup = std::optional<std::pair<QString, RecordingIndexEntry>>;
    // The key the recording's entry was found under (its identifier, else its older one) and the entry.
    static IndexEntryLookup existingIndexEntry(const RecordingIndex &index, const MeetingRecording &recording);

    static const QString fileName;

private:
    // Drops an entry found under the older identifier, so the next write keeps it under the current one only.
    static void removeLegacyIndexEntry(const IndexEntryLookup &found, const MeetingRecording &recording,
                                       RecordingIndex &index);

    using IndexEntryChange = std::function<std::optional<RecordingIndexEntry>(const std::optional<RecordingIndexEntry> &)>;
    // Reads the index, lets `change` build the recording's new entry from its existing one, and writes the
    // whole index back under the recording's identifier; no entry from `change` means nothing to write.
    VoidResult changeRecordingIndexEntry(const MeetingRecording &recording, const IndexEntryChange &change) const;
    // The same for several recordings, each with its change, in one read and one write of the index; the index
    // as a read of the file now gives it.
    Result<RecordingIndex> changeRecordingIndexEntries(
        const QList<std::pair<MeetingRecording, IndexEntryChange>> &changes) const;

    std::shared_ptr<const TranscriptArchive> m_archive;
};
