/*
 * Opens a regular file once and wraps its descriptor in a move-only object, which serves reads by
 * absolute offset until its destructor closes it.
 */
#include "platform/OpenedFile.h"

#include "platform/FileContents.h"
#include "platform/FileIdentity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

Result<OpenedFile> OpenedFile::open(const QString &path)
{
    // Size and date from the open file itself, so that they describe what is read from it.
    struct stat status {};
    const Result<int> descriptor = openRegularFileForReading(path, status);
    if (!descriptor)
        return std::unexpected(descriptor.error());
    return OpenedFile(*descriptor, status.st_size, dateOfFileTime(status.st_mtim.tv_sec, status.st_mtim.tv_nsec));
}

OpenedFile::OpenedFile(int descriptor, qint64 size, QDateTime modifiedAt)
    : m_descriptor(descriptor)
    , m_size(size)
    , m_modifiedAt(std::move(modifiedAt))
{
}

// The source is left with -1, which its destructor skips, so the descriptor is closed only once.
OpenedFile::OpenedFile(OpenedFile &&other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
    , m_size(other.m_size)
    , m_modifiedAt(std::move(other.m_modifiedAt))
{
}

OpenedFile::~OpenedFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool OpenedFile::read(qint64 offset, char *into, qint64 length) const
{
    while (length > 0) {
        // `pread` leaves the descriptor's own position alone, so reads from several threads do not
        // disturb each other.
        const ssize_t read = ::pread(m_descriptor, into, length, offset);
        if (read < 0 && errno == EINTR)
            continue;
        // Zero means the file ended early: 100 bytes asked for at offset 950 of a 1000-byte file
        // fail, with 50 already in `into`.
        if (read <= 0)
            return false;
        into += read;
        offset += read;
        length -= read;
    }
    return true;
}
