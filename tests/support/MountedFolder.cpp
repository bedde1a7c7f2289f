/*
 * Mounts over a folder in the constructor and detaches in the destructor. A failed mount is kept
 * as a text, and its emptiness is what isMounted() goes by, so the destructor unmounts only what
 * was mounted.
 */
#include "MountedFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QString fillerPath(const QString &folder)
{
    return folder + QStringLiteral("/.filler");
}

} // namespace

MountedFolder::MountedFolder(Kind kind, const QString &folder, qint64 bytes)
    : m_folder(folder)
{
    QDir().mkpath(folder);
    const QByteArray native = QFile::encodeName(folder);
    int mounted = -1;
    if (kind == Kind::smallFileSystem) {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        mounted = ::mount("tmpfs", native.constData(), "tmpfs", 0, options.constData());
    } else {
        // A bind mount ignores the read-only flag when it is first made, so a second call remounts
        // it read-only.
        mounted = ::mount(native.constData(), native.constData(), nullptr, MS_BIND, nullptr);
        if (mounted == 0
            && ::mount(nullptr, native.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            // The unmount may overwrite errno, which the message below still needs to explain the
            // failed remount.
            const int error = errno;
            ::umount2(native.constData(), MNT_DETACH);
            errno = error;
            mounted = -1;
        }
    }
    if (mounted != 0)
        m_unavailableReason = QStringLiteral("no file system can be mounted over “%1” here: %2")
                                  .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
}

MountedFolder::~MountedFolder()
{
    if (isMounted())
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void MountedFolder::fill()
{
    // O_APPEND lets a repeated fill go on after the bytes already there.
    const int descriptor =
        ::open(QFile::encodeName(fillerPath(m_folder)).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return;
    const QByteArray piece(64 * 1024, 'x');
    while (::write(descriptor, piece.constData(), size_t(piece.size())) > 0) {
    }
    // The last pages a whole piece no longer fitted in.
    while (::write(descriptor, piece.constData(), 1) > 0) {
    }
    ::close(descriptor);
}

void MountedFolder::makeRoom()
{
    // Frees the space at once, since fill() has closed its descriptor by then.
    QFile::remove(fillerPath(m_folder));
}
