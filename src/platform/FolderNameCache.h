#pragma once

#include "models/Error.h"
#include "platform/FolderListing.h"

#include <QHash>
#include <QString>

#include <ctime>
#include <functional>
#include <mutex>

// The entries of folders that are asked about often and change seldom, as `folderEntryNames` gives them. A
// folder is listed again only when its status has changed since its last listing: every entry added, removed
// or renamed moves the folder's change time, and a listing taken within a moment of such a change is not
// kept, since a file system's clock may not tell that change from one that follows it. Safe to share between
// threads.
class FolderNameCache {
public:
    FolderNameCache()
        : FolderNameCache([] { return qint64(std::time(nullptr)); })
    {
    }
    // The clock tells the seconds since the epoch, as file systems stamp changes.
    explicit FolderNameCache(std::function<qint64()> clock)
        : m_clock(std::move(clock))
    {
    }

    Result<FolderEntryNames> entryNames(const QString &folderPath);

private:
    // What identifies a folder's list of entries: the folder itself and the last change to its entries.
    struct FolderStamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 changeSeconds = 0;
        qint64 changeNanoseconds = 0;
        bool operator==(const FolderStamp &) const = default;
    };
    struct Listing {
        FolderStamp stamp;
        FolderEntryNames entries;
    };

    std::function<qint64()> m_clock;
    std::mutex m_mutex;
    QHash<QString, Listing> m_listings;
};
