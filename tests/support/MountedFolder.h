#pragma once

#include <QString>

// A folder seen through a mount of its own while this lives, as a user's disk can be: a small file system of its
// own (tmpfs) to fill to the brim, or the folder itself made read-only. Only a process that may mount gets one
// (root, as on CI); `unavailableReason()` says why not, for the test to skip with.
class MountedFolder {
public:
    enum class Kind {
        // A tmpfs of the given size over the folder (made when missing); what the folder held is hidden meanwhile.
        smallFileSystem,
        // The folder as it is, read-only.
        readOnly,
    };

    MountedFolder(Kind kind, const QString &folder, qint64 bytes = 0);
    // Unmounts, so that the folder is as it was.
    ~MountedFolder();
    MountedFolder(const MountedFolder &) = delete;
    MountedFolder &operator=(const MountedFolder &) = delete;

    bool isMounted() const { return m_unavailableReason.isEmpty(); }
    const QString &unavailableReason() const { return m_unavailableReason; }

    // Fills every free byte of the small file system with a file of its own, and removes that file again.
    void fill();
    void makeRoom();

private:
    QString m_folder;
    QString m_unavailableReason;
};
