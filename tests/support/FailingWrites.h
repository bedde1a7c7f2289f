#pragma once

#include "FileSizeLimit.h"
#include "MountedFolder.h"

#include <QString>

#include <optional>

// The writes into a folder failing as a user's disk makes them fail, and working again. Every way but the first
// needs a mount of the folder, which only some processes may make: `unavailableReason()` says why not here.
class FailingWrites {
public:
    enum class Way {
        // Every write of the process past a few bytes fails (EFBIG), as a full disk fails it partway: runs anywhere.
        fileSizeLimit,
        // The folder is a small file system of its own, filled to the brim (ENOSPC). Mounted from the start, so
        // make it before anything is written into the folder.
        fullFileSystem,
        // The folder turns read-only (EROFS), as an archive closed to its user does for root, whom permission
        // bits do not stop.
        readOnlyFolder,
    };
    static QString name(Way way);

    FailingWrites(Way way, const QString &folder);
    FailingWrites(const FailingWrites &) = delete;
    FailingWrites &operator=(const FailingWrites &) = delete;

    const QString &unavailableReason() const { return m_unavailableReason; }
    // The error the failing writes give.
    int errorCode() const;

    void stop();
    void resume();

private:
    Way m_way;
    QString m_folder;
    QString m_unavailableReason;
    std::optional<MountedFolder> m_mount;
    std::optional<FileSizeLimit> m_limit;
};
