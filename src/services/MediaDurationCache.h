#pragma once

#include "platform/FileIdentity.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

// The durations the folder parser read from media files, kept across launches in "MediaDurations.json" in the
// archive folder, so that a start lists thousands of recordings without opening every one of their media files
// again. A duration is taken from here only while its file is the very version it was read from (the same
// identity, size and modification time); that a file could not be read as media is kept too.
//
// The file is nothing but a shortcut: one that cannot be read or decoded counts as empty, an entry that cannot
// be decoded as absent, and the next save replaces them. Shared by every copy of the parser, so any number of
// parses may use one at once; it reads its file at its first use, on whichever worker that is.
class MediaDurationCache {
public:
    static const QString fileName;

    using DurationReader = std::function<std::optional<double>(const QString &path)>;

    explicit MediaDurationCache(std::optional<QString> storageDirectoryOverride = std::nullopt);

    // The duration recorded for the file as it is now; otherwise what `read` gives, which is then recorded.
    std::optional<double> durationSeconds(const QString &path, const DurationReader &read);

    // Writes the file in one step when an entry was recorded since it was read or last written; the entries of
    // files that are gone or have changed since are left out. A write that fails is tried again by the next save.
    void save();

private:
    struct Entry {
        FileVersion version;
        std::optional<double> durationSeconds;
        // Looked up or recorded in this process, so its file was there as recorded a moment ago.
        bool isCurrent = false;
    };

    // Call with `m_mutex` held.
    void loadOnce();
    QHash<QString, Entry> readEntries() const;
    std::optional<QString> filePath() const;

    std::optional<QString> m_storageDirectoryOverride;
    QMutex m_mutex;
    bool m_isLoaded = false;
    bool m_hasChanges = false;
    QHash<QString, Entry> m_entries;
    // Held through a whole save, so that a later state of the entries is never overwritten by an earlier one.
    QMutex m_saving;
};
