/*
 * Creates one special file per object and keeps open what it needs: the constructor picks the way
 * by kind and notes whether it worked, and the destructor closes a socket. The table of cases
 * pairs the kinds with their expected wording, so tests can loop over them.
 */
#include "SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

qint64 largerThanMemory()
{
    const qint64 memory = qint64(::sysconf(_SC_PHYS_PAGES)) * qint64(::sysconf(_SC_PAGESIZE));
    // With 16 GiB of memory this gives 100 GiB, with 64 GiB it gives 128. The casts keep the
    // product from overflowing a narrower type.
    return std::max(qint64(100) << 30, 2 * memory);
}

bool makeSparseFile(const QByteArray &path)
{
    // O_EXCL makes this fail on an existing file rather than grow it.
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    // Growing by truncation writes no data, so the file takes almost no disk space.
    const bool grown = ::ftruncate(descriptor, largerThanMemory()) == 0;
    ::close(descriptor);
    return grown;
}

// Bound below the folder's open handle, so that a long path still fits a socket's short address.
int boundSocket(const QString &path)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return -1;
    // For descriptor 7 and a file "s" the address is "/proc/self/fd/7/s", however deep the folder
    // lies. The folder must stay open until bind has resolved it.
    const QByteArray address = "/proc/self/fd/" + QByteArray::number(folder) + '/' + QFile::encodeName(QFileInfo(path).fileName());
    sockaddr_un named{};
    named.sun_family = AF_UNIX;
    int made = -1;
    // Strictly less, so that at least one zero of the cleared structure remains to end the path.
    if (address.size() < qsizetype(sizeof named.sun_path)) {
        std::copy(address.begin(), address.end(), named.sun_path);
        made = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (made >= 0 && ::bind(made, reinterpret_cast<const sockaddr *>(&named), sizeof named) != 0) {
            ::close(made);
            made = -1;
        }
    }
    ::close(folder);
    // The caller owns the descriptor; -1 means that nothing was bound.
    return made;
}

} // namespace

const QList<SpecialFileCase> &specialFileCases()
{
    static const QList<SpecialFileCase> cases{
        {SpecialFile::namedPipe, "a named pipe", QStringLiteral("is a named pipe, not a regular file.")},
        {SpecialFile::linkToDevice, "a link to /dev/zero", QStringLiteral("is a device, not a regular file.")},
        {SpecialFile::sparseLargerThanMemory, "a file larger than memory",
         QStringLiteral("it is larger than any file Quorvane writes there.")},
        {SpecialFile::folder, "a folder", QStringLiteral("is a folder, not a regular file.")},
        {SpecialFile::socket, "a socket", QStringLiteral("is a socket, not a regular file.")},
        {SpecialFile::danglingLink, "a link to nothing", QString()},
    };
    return cases;
}

SpecialFileAt::SpecialFileAt(SpecialFile kind, const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case SpecialFile::namedPipe:
        m_pipe = std::make_unique<HeldPipe>(path);
        m_isMade = m_pipe->isMade();
        break;
    case SpecialFile::linkToDevice:
        m_isMade = ::symlink("/dev/zero", native.constData()) == 0;
        break;
    case SpecialFile::sparseLargerThanMemory:
        m_isMade = makeSparseFile(native);
        break;
    case SpecialFile::folder:
        // Unlike the links and the sparse file, this also succeeds when the folder is already
        // there.
        m_isMade = QDir().mkpath(path);
        break;
    case SpecialFile::socket:
        m_socket = boundSocket(path);
        m_isMade = m_socket >= 0;
        break;
    case SpecialFile::danglingLink:
        m_isMade = ::symlink(QFile::encodeName(path + QStringLiteral(".gone")).constData(), native.constData()) == 0;
        break;
    }
}

SpecialFileAt::~SpecialFileAt()
{
    // Zero is a valid descriptor, so only a negative value stands for no socket.
    if (m_socket >= 0)
        ::close(m_socket);
}
