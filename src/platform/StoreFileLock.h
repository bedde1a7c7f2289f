#pragma once

#include "models/Error.h"

#include <QString>

#include <mutex>

// Keeps two changes of one stored file from interleaving when each reads the whole file, changes it and
// writes it back, so that neither is lost. Within this process every holder of a store for the file (every
// copy, every store object made for the same folder) waits on one mutex for the file; across processes (a
// second instance, a script) a change also takes an advisory lock (flock) on a lock file beside it, named "."
// + the file's name + ".lock", which stays once made: removing it could let two processes each lock a file of
// their own.
//
// Released when the object goes. Never hold two at once.
class StoreFileLock {
public:
    // For a read, which only has to keep to the order of this process's changes: every write replaces the
    // file in one step, so a read always sees a whole file. Never fails and touches no file.
    static StoreFileLock forReading(const QString &storedFile);
    // For a read, change and write of the file, whose folder must exist. The lock file's open or lock error
    // otherwise.
    static Result<StoreFileLock> forChanging(const QString &storedFile);

    StoreFileLock(StoreFileLock &&other) noexcept;
    StoreFileLock &operator=(StoreFileLock &&) = delete;
    ~StoreFileLock();

private:
    explicit StoreFileLock(const QString &storedFile);

    std::unique_lock<std::mutex> m_threads;
    int m_lockFile = -1;
};
