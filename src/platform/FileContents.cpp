#include "platform/FileContents.h"

#include "models/JsonReader.h"
#include "platform/FileIdentity.h"
#include "platform/FolderListing.h"
#include "platform/NativePath.h"
#include "platform/ProducedFileContents.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every write names its temporary file "." + the name + "." + six letters or digits.
constexpr qsizetype temporaryNameExtraBytes = 8;
constexpr qint64 staleTemporaryFileAgeSeconds = 60 * 60;

Error fileError(const QString &path, const QString &reason)
{
    return Error::fileSystem(QStringLiteral("“%1” could not be written: %2").arg(QFileInfo(path).fileName(), reason));
}

Error errnoFileError(const QString &path, int errorCode)
{
    return fileError(path, QString::fromLocal8Bit(std::strerror(errorCode)));
}

bool isTemporaryFileName(const QString &name)
{
    // Never destroyed: a write on a worker thread can still be sweeping while the process exits.
    static const auto *pattern = new QRegularExpression(QStringLiteral("^\\.?[^/]+\\.[^./]+\\.[A-Za-z0-9]{6}$"),
                                                        QRegularExpression::UseUnicodePropertiesOption);
    return pattern->match(name).hasMatch();
}

// A write killed between creating its temporary file and moving it into place leaves the file behind for good,
// and a transcript's can be megabytes. One that is an hour old belongs to no write still running. A folder is
// swept at most once an hour by a process, so that a busy folder is not listed at every save.
void removeStaleTemporaryFiles(const QString &folder)
{
    static std::mutex lock;
    // Never destroyed: a write on a worker thread can still be running while the process exits, after the
    // statics of this file would have gone.
    static auto *lastSwept = new QHash<QString, QDateTime>;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    {
        const std::lock_guard guard(lock);
        const auto swept = lastSwept->constFind(folder);
        if (swept != lastSwept->constEnd() && swept->secsTo(now) < staleTemporaryFileAgeSeconds)
            return;
        lastSwept->insert(folder, now);
    }
    const Result<FolderEntryNames> entries = folderEntryNames(folder);
    if (!entries)
        return;
    for (const QString &name : entries->names) {
        if (!isTemporaryFileName(name))
            continue;
        const QByteArray entry = nativePath(folder + QLatin1Char('/') + name);
        struct stat status {};
        if (::lstat(entry.constData(), &status) == 0 && S_ISREG(status.st_mode)
            && dateOfFileTime(status.st_mtim.tv_sec, status.st_mtim.tv_nsec).secsTo(now) > staleTemporaryFileAgeSeconds)
            ::unlink(entry.constData());
    }
}

// The file a write replaces: through a symbolic link to the file it names, so that the link stays. A link to
// anything but a file (a device, a pipe, a folder) is replaced itself: writing through it would put the file in
// place of /dev/zero, say, where the process may write.
QString resolvedWriteTarget(const QString &path)
{
    QString target = path;
    struct stat linkedStatus {};
    if (::stat(nativePath(path).constData(), &linkedStatus) == 0 && !S_ISREG(linkedStatus.st_mode))
        return target;
    for (int depth = 0; depth < 32; ++depth) {
        const QByteArray native = nativePath(target);
        struct stat status {};
        if (::lstat(native.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            break;
        QByteArray linked(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(native.constData(), linked.data(), linked.size());
        if (length <= 0 || length == linked.size())
            break;
        linked.truncate(length);
        const QString next = pathFromNative(linked);
        target = QDir::cleanPath(QDir::isAbsolutePath(next) ? next : QFileInfo(target).absolutePath() + QLatin1Char('/') + next);
    }
    return target;
}

// A file replaced by a write keeps its access rights; a stored file is its owner's alone, also when it replaces
// one that others could read.
VoidResult setAccess(int descriptor, const QString &target, FileUse use)
{
    mode_t mode = S_IRUSR | S_IWUSR;
    struct stat existing {};
    if (use == FileUse::handedOn) {
        if (::stat(nativePath(target).constData(), &existing) != 0)
            return {}; // a new file: what the umask gives, as it was created
        mode = existing.st_mode & 07777;
    }
    if (::fchmod(descriptor, mode) != 0)
        return std::unexpected(errnoFileError(target, errno));
    return {};
}

// Every byte of `contents` reaches the file, or the reason it could not: a full disk shows as a short write or
// an error at any offset, also only when the data is flushed.
VoidResult writeAll(int descriptor, const QString &target, QByteArrayView contents)
{
    qsizetype written = 0;
    while (written < contents.size()) {
        const ssize_t count = ::write(descriptor, contents.data() + written,
                                      static_cast<size_t>(std::min<qsizetype>(contents.size() - written, 1 << 30)));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return std::unexpected(errnoFileError(target, count < 0 ? errno : ENOSPC));
        written += count;
    }
    return {};
}

// Every byte that `produce` hands over reaches the file, or the reason it could not: a full disk shows as a short
// write or an error at any offset, also only when the data is flushed.
VoidResult writeProduced(int descriptor, const QString &target, const ContentProducer &produce)
{
    // Pieces are gathered up to this size, so that many small ones cost few writes.
    constexpr qsizetype batchSize = 1 << 20;
    QByteArray batch;
    qint64 total = 0;
    VoidResult written;
    const auto flush = [&] {
        if (written && !batch.isEmpty())
            written = writeAll(descriptor, target, batch);
        batch.clear();
        return written;
    };
    VoidResult produced = produce([&](QByteArrayView piece) -> VoidResult {
        total += piece.size();
        if (batch.size() + piece.size() > batchSize && !flush())
            return written;
        if (piece.size() >= batchSize)
            return written = writeAll(descriptor, target, piece);
        batch.append(piece);
        return {};
    });
    if (!produced)
        return produced;
    if (!flush())
        return written;
    if (::fsync(descriptor) != 0)
        return std::unexpected(errnoFileError(target, errno));
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return std::unexpected(errnoFileError(target, errno));
    if (status.st_size != total)
        return std::unexpected(errnoFileError(target, EIO));
    return {};
}

// Hands over the whole content at once; it outlives the producer.
ContentProducer producerOf(const QByteArray &contents)
{
    return [&contents](const ContentWriter &write) { return write(contents); };
}

// A complete copy of what `produce` hands over in a new temporary file beside `target` (named "." + its name + "."
// + six letters or digits), synced to disk and closed: its native path. On any failure nothing is left behind.
Result<QByteArray> writeTemporaryFileBeside(const QString &target, const ContentProducer &produce, FileUse use)
{
    const QFileInfo targetInfo(target);
    const QString prefix = targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() + QLatin1Char('.');
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const mode_t creationMode = use == FileUse::stored ? S_IRUSR | S_IWUSR : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString suffix;
        for (int index = 0; index < 6; ++index)
            suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
        const QByteArray temporary = nativePath(prefix + suffix);
        const int descriptor =
            ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, creationMode);
        if (descriptor < 0 && errno == EEXIST)
            continue;
        if (descriptor < 0)
            return std::unexpected(errnoFileError(target, errno));
        VoidResult written = setAccess(descriptor, target, use);
        if (written)
            written = writeProduced(descriptor, target, produce);
        // close(2) is where some file systems report what they could not store.
        if (::close(descriptor) != 0 && written)
            written = std::unexpected(errnoFileError(target, errno));
        if (!written) {
            ::unlink(temporary.constData());
            return std::unexpected(written.error());
        }
        return temporary;
    }
    return std::unexpected(errnoFileError(target, EEXIST));
}

// Makes a rename or link in `folder` last through a power failure; a crash of the process alone never needs it.
void syncFolder(const QString &folder)
{
    const int descriptor = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// What the entry is, in the words of a message.
QString kindOfSpecialFile(const struct stat &status)
{
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(status.st_mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return QStringLiteral("a device");
    return QStringLiteral("a special file");
}

Error notRegularFileError(const QString &path, const struct stat &status)
{
    return Error{
        .kind = Error::Kind::FileSystem,
        .message = QStringLiteral("“%1” is %2, not a regular file.").arg(QFileInfo(path).fileName(), kindOfSpecialFile(status)),
        .domain = &typeid(FileRefusal),
        .code = int(FileRefusal::notRegularFile),
    };
}

} // namespace

Error fileReadError(const QString &path, const QString &reason)
{
    return Error::fileSystem(QStringLiteral("“%1” could not be read: %2").arg(QFileInfo(path).fileName(), reason));
}

Error fileReadError(const QString &path, int errorCode)
{
    return fileReadError(path, QString::fromLocal8Bit(std::strerror(errorCode)));
}

Result<int> openRegularFileForReading(const QString &path, struct stat &status)
{
    const QByteArray native = nativePath(path);
    // Looked at before it is opened as well, so that a device is never opened at all: opening some has effects
    // of its own.
    if (::stat(native.constData(), &status) == 0 && !S_ISREG(status.st_mode))
        return std::unexpected(notRegularFileError(path, status));
    const int descriptor = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return std::unexpected(fileReadError(path, errno));
    const auto refused = [descriptor](Error error) {
        ::close(descriptor);
        return std::unexpected(std::move(error));
    };
    if (::fstat(descriptor, &status) != 0)
        return refused(fileReadError(path, errno));
    if (!S_ISREG(status.st_mode))
        return refused(notRegularFileError(path, status));
    // A file system that heeds the flag for regular files would otherwise cut reads short.
    if (::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0)
        return refused(fileReadError(path, errno));
    return descriptor;
}

Result<QByteArray> readFileContents(const QString &path, qint64 largestSize)
{
    struct stat status {};
    const Result<int> opened = openRegularFileForReading(path, status);
    if (!opened)
        return std::unexpected(opened.error());
    const int descriptor = *opened;
    const struct Closing {
        int descriptor;
        ~Closing() { ::close(descriptor); }
    } closing{descriptor};
    if (status.st_size > largestSize)
        return std::unexpected(Error{
            .kind = Error::Kind::Decoding,
            .message = QStringLiteral("“%1” is damaged: at %2 it is larger than any file Quorvane writes there.")
                           .arg(QFileInfo(path).fileName(), QLocale::system().formattedDataSize(status.st_size)),
            .domain = &typeid(FileRefusal),
            .code = int(FileRefusal::tooLarge),
        });
    // Read to the end rather than to the size seen: a file still being written has more by then. The byte of
    // room beyond the size lets the first read already meet the end.
    QByteArray contents(qsizetype(status.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == contents.size())
            contents.resize(contents.size() * 2);
        const ssize_t count = ::read(descriptor, contents.data() + filled, size_t(contents.size() - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::unexpected(fileReadError(path, errno));
        if (count == 0) {
            contents.truncate(filled);
            return contents;
        }
        filled += count;
    }
}

Result<QJsonObject> readJsonObject(const QString &path, qint64 largestSize)
{
    const Result<QByteArray> contents = readFileContents(path, largestSize);
    if (!contents)
        return std::unexpected(contents.error());
    return parseJsonObject(*contents);
}

QString unreadableFileAsideName(const QString &path)
{
    const QFileInfo file(path);
    const QString stem = file.dir().filePath(file.completeBaseName() + QStringLiteral(".unreadable-")
                                             + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")));
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    QString target = stem + suffix;
    for (int number = 2; pathExists(target); ++number)
        target = stem + QStringLiteral("-%1").arg(number) + suffix;
    return target;
}

Result<QString> setFileAside(const QString &path)
{
    const QString target = unreadableFileAsideName(path);
    if (::rename(nativePath(path).constData(), nativePath(target).constData()) != 0)
        return std::unexpected(Error::fileSystem(QStringLiteral("“%1” could not be set aside as “%2”: %3")
                                                     .arg(QFileInfo(path).fileName(), QFileInfo(target).fileName(),
                                                          QString::fromLocal8Bit(std::strerror(errno)))));
    return target;
}

VoidResult ensureFolder(const QString &path)
{
    if (isFolder(path))
        return {};
    // The step that failed is told in the file system's own words: a folder that is there but cannot be reached
    // (a parent closed to us, a file standing in for a folder) must not read as one that could not be made.
    const auto failure = [&path](const char *what, int errorCode) {
        return std::unexpected(Error::fileSystem(QStringLiteral("The folder “%1” could not be %2: %3")
                                                     .arg(path, QLatin1String(what),
                                                          QString::fromLocal8Bit(std::strerror(errorCode)))));
    };
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString folder;
    for (const QString &component : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        folder += QLatin1Char('/') + component;
        const QByteArray nativeFolder = nativePath(folder);
        struct stat status {};
        if (::stat(nativeFolder.constData(), &status) == 0)
            continue;
        if (errno != ENOENT)
            return failure("opened", errno);
        if (::mkdir(nativeFolder.constData(), S_IRWXU) != 0 && errno != EEXIST)
            return failure("created", errno);
    }
    if (isFolder(absolute))
        return {};
    return failure("created", EEXIST);
}

VoidResult writeFileAtomically(const QString &path, const QByteArray &contents, FileUse use)
{
    return writeFileAtomically(path, producerOf(contents), use);
}

VoidResult writeFileAtomically(const QString &path, const ContentProducer &produce, FileUse use)
{
    const QString target = resolvedWriteTarget(path);
    const QString folder = QFileInfo(target).absolutePath();
    if (VoidResult created = ensureFolder(folder); !created)
        return created;
    if (use == FileUse::stored)
        removeStaleTemporaryFiles(folder);
    Result<QByteArray> temporary = writeTemporaryFileBeside(target, produce, use);
    if (!temporary)
        return std::unexpected(temporary.error());
    if (::rename(temporary->constData(), nativePath(target).constData()) != 0) {
        const int renameError = errno;
        ::unlink(temporary->constData());
        return std::unexpected(errnoFileError(path, renameError));
    }
    syncFolder(folder);
    return {};
}

Result<bool> writeFileIfAbsent(const QString &path, const QByteArray &contents)
{
    const QFileInfo target(path);
    if (VoidResult folder = ensureFolder(target.absolutePath()); !folder)
        return std::unexpected(folder.error());
    removeStaleTemporaryFiles(target.absolutePath());
    const Result<QByteArray> temporary = writeTemporaryFileBeside(path, producerOf(contents), FileUse::stored);
    if (!temporary)
        return std::unexpected(temporary.error());

    // link(2) refuses an existing target, which makes the existence check and the write one step.
    const int linked = ::link(temporary->constData(), nativePath(path).constData());
    const int linkError = errno;
    ::unlink(temporary->constData());
    if (linked == 0) {
        syncFolder(target.absolutePath());
        return true;
    }
    if (linkError == EEXIST)
        return false;
    return std::unexpected(errnoFileError(path, linkError));
}

QString fittedFileName(const QString &folder, const QString &stem, const QString &ending)
{
    const long systemLimit = ::pathconf(nativePath(folder).constData(), _PC_NAME_MAX);
    const qsizetype limit = systemLimit > 0 ? systemLimit : NAME_MAX;
    const qsizetype stemBudget = limit - temporaryNameExtraBytes - nativePath(ending).size();
    qsizetype stemBytes = nativePath(stem).size();
    if (stemBytes <= stemBudget)
        return stem + ending;

    // Cut between two characters as a reader sees them, never inside one (nor between a letter and its accent).
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, stem);
    qsizetype kept = 0;
    stemBytes = 0;
    for (qsizetype next = boundaries.toNextBoundary(); next > 0; next = boundaries.toNextBoundary()) {
        stemBytes += nativePath(stem.sliced(kept, next - kept)).size();
        if (stemBytes > stemBudget)
            break;
        kept = next;
    }
    return stem.left(kept) + ending;
}
