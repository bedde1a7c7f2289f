#include "platform/OpenedFile.h"

#include "platform/FileContents.h"
#include "platform/FileIdentity.h"
#include "platform/NativePath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

Result<OpenedFile> OpenedFile::open(const QString &path)
{
    const int descriptor = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::unexpected(fileReadError(path, errno));
    // Size and date from the open file itself, so that they describe what is read from it.
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        const int examineError = errno;
        ::close(descriptor);
        return std::unexpected(fileReadError(path, examineError));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return std::unexpected(fileReadError(path, QStringLiteral("Not a regular file")));
    }
    return OpenedFile(descriptor, status.st_size, dateOfFileTime(status.st_mtim.tv_sec, status.st_mtim.tv_nsec));
}

OpenedFile::OpenedFile(int descriptor, qint64 size, QDateTime modifiedAt)
    : m_descriptor(descriptor)
    , m_size(size)
    , m_modifiedAt(std::move(modifiedAt))
{
}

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
        const ssize_t read = ::pread(m_descriptor, into, length, offset);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return false;
        into += read;
        offset += read;
        length -= read;
    }
    return true;
}
