/*
 * Makes writes into a folder fail in a chosen way and work again, through a file size limit or a
 * mount held in an optional member. The small file system is mounted by the constructor and stays
 * through stop() and resume(), which fill it and make room; the other two ways create their member
 * in stop() and destroy it in resume().
 */
#include "FailingWrites.h"

#include <cerrno>

QString FailingWrites::name(Way way)
{
    switch (way) {
    case Way::fileSizeLimit:
        return QStringLiteral("fileSizeLimit");
    case Way::fullFileSystem:
        return QStringLiteral("fullFileSystem");
    case Way::readOnlyFolder:
        return QStringLiteral("readOnlyFolder");
    }
    return {};
}

FailingWrites::FailingWrites(Way way, const QString &folder)
    : m_way(way)
    , m_folder(folder)
{
    if (way == Way::fullFileSystem) {
        m_mount.emplace(MountedFolder::Kind::smallFileSystem, folder, 4 * 1024 * 1024);
        m_unavailableReason = m_mount->unavailableReason();
    } else if (way == Way::readOnlyFolder) {
        // Tried once now, so that a test that cannot have it skips before it starts.
        const MountedFolder trial(MountedFolder::Kind::readOnly, folder);
        // The trial is destroyed at the end of this block and only its reason is kept; stop()
        // makes a mount of its own.
        m_unavailableReason = trial.unavailableReason();
    }
}

int FailingWrites::errorCode() const
{
    switch (m_way) {
    case Way::fileSizeLimit:
        return EFBIG;
    case Way::fullFileSystem:
        return ENOSPC;
    case Way::readOnlyFolder:
        return EROFS;
    }
    return 0;
}

void FailingWrites::stop()
{
    switch (m_way) {
    case Way::fileSizeLimit:
        // Leaves room for 16 bytes per file: a write of 20 bytes at offset 0 puts down 16, and the
        // next at offset 16 fails with EFBIG.
        m_limit.emplace(16);
        break;
    case Way::fullFileSystem:
        m_mount->fill();
        break;
    case Way::readOnlyFolder:
        m_mount.emplace(MountedFolder::Kind::readOnly, m_folder);
        break;
    }
}

void FailingWrites::resume()
{
    switch (m_way) {
    case Way::fileSizeLimit:
        m_limit.reset();
        break;
    case Way::fullFileSystem:
        m_mount->makeRoom();
        break;
    case Way::readOnlyFolder:
        m_mount.reset();
        break;
    }
}
