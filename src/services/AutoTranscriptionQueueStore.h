#pragma once

#include "models/AutoTranscriptionQueue.h"
#include "models/Error.h"

#include <QString>

#include <optional>

// Keeps the automatic transcription queue in "AutoTranscriptionQueue.json" in our per-user data folder (or
// the given folder), so the queue lives across launches. Keeps no state: every call works on the file, under
// the file's lock (shared with every other store of the folder, in this process and in others), so a save and
// the fix-up of a load never interleave. Members of the file that this version does not read (a newer
// version's) are kept by the records and written back.
class AutoTranscriptionQueueStore {
public:
    explicit AutoTranscriptionQueueStore(std::optional<QString> storageDirectoryOverride = std::nullopt);

    // The stored queue; empty when there is no file. Items found in progress were cut off by the end of the
    // last launch: they return to the queue with "Interrupted by relaunch; ready to resume", and the file is
    // rewritten at once, but only when that changed something. A file that cannot be read or decoded is a
    // failure and is left as it is.
    Result<AutoTranscriptionQueueSnapshot> load() const;

    // Replaces the file in one step. A file there that cannot be read or decoded is first set aside as
    // "AutoTranscriptionQueue.unreadable-<UTC time>.json" beside it, so a damaged queue is never lost to the
    // next save.
    VoidResult save(const AutoTranscriptionQueueSnapshot &snapshot) const;

private:
    // The file's path; creates the storage folder.
    Result<QString> queueURL() const;
    // Call with the lock held.
    static VoidResult write(const QString &path, const AutoTranscriptionQueueSnapshot &snapshot);

    std::optional<QString> m_storageDirectoryOverride;
};
