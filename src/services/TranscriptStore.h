#pragma once

#include "Error.h"
#include "MeetingRecording.h"
#include "RecordingIndex.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The archive folder and everything the application keeps in it about recordings.
//
// A store is a small value: copy it freely, also into background tasks. It caches nothing of its own; every
// call reads the files it needs anew. The recording index has no lock: its one caller runs its operations one
// after another.
class TranscriptStore {
public:
    // Without a folder the store uses the Application Support folder; tests pass their own. Touches no file.
    explicit TranscriptStore(std::optional<QString> storageDirectory = std::nullopt);

    // The archive folder, created with its parents on every call.
    Result<QString> storageDirectory() const;

    // --- Recording index ("RecordingIndex.json"): the stored status of every recording dealt with ---

    // The recording's entry under its identifier, else under its older identifier. Writes nothing.
    Result<std::optional<RecordingIndexEntry>> recordingIndexEntry(const MeetingRecording &recording) const;
    // Stores a status and its detail (none clears the detail), creating the entry when there is none.
    VoidResult upsertRecordingIndexEntry(const MeetingRecording &recording, RecordingStatus status,
                                         const std::optional<QString> &statusDetail);
    // A watched folder reported the recording as stable and new. The first discovery time is kept; the
    // folder is always the latest one's.
    VoidResult markDiscovered(const MeetingRecording &recording, const QString &sourceRootPath, const QDateTime &at);
    // Only a recording that already has an entry gets the time; nothing is written for any other.
    VoidResult markNotificationSent(const MeetingRecording &recording, const QDateTime &at);

    using IndexEntryLookup = std::optional<std::pair<QString, RecordingIndexEntry>>;
    // The key the recording's entry was found under (its identifier, else its older one) and the entry.
    static IndexEntryLookup existingIndexEntry(const RecordingIndex &index, const MeetingRecording &recording);
    // Drops an entry found under the older identifier, so the next write keeps it under the current one only.
    static void removeLegacyIndexEntry(const IndexEntryLookup &found, const MeetingRecording &recording,
                                       RecordingIndex &index);

    static const QString recordingIndexFileName;

private:
    Result<RecordingIndex> loadRecordingIndex() const;
    // Reads the index, lets `change` build the recording's new entry from its existing one, and writes the
    // whole index back under the recording's identifier; no entry from `change` means nothing to write.
    VoidResult changeRecordingIndexEntry(
        const MeetingRecording &recording,
        const std::function<std::optional<RecordingIndexEntry>(const std::optional<RecordingIndexEntry> &)> &change);

    // Pretty-printed with sorted keys: the form of every document and of the recording index.
    static QByteArray encode(const QJsonObject &object);

    std::optional<QString> m_storageDirectoryOverride;
};
