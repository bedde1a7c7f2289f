#include "FileContents.h"

#include "JsonReader.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextBoundaryFinder>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A write that must not replace a file names its temporary file "." + the name + "." + six letters or digits.
// QSaveFile makes an unnamed temporary file where the file system allows it, else the name + "." + six.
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
    static const QRegularExpression pattern(QStringLiteral("^\\.?[^/]+\\.[^./]+\\.[A-Za-z0-9]{6}$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(name).hasMatch();
}

// A write killed between creating its temporary file and moving it into place leaves the file behind for good,
// and a transcript's can be megabytes. One that is an hour old belongs to no write still running. A folder is
// swept at most once an hour by a process, so that a busy folder is not listed at every save.
void removeStaleTemporaryFiles(const QString &folder)
{
    static std::mutex lock;
    static QHash<QString, QDateTime> lastSwept;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    {
        const std::lock_guard guard(lock);
        const auto swept = lastSwept.constFind(folder);
        if (swept != lastSwept.constEnd() && swept->secsTo(now) < staleTemporaryFileAgeSeconds)
            return;
        lastSwept.insert(folder, now);
    }
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        if (isTemporaryFileName(entry.fileName())
            && entry.lastModified().secsTo(now) > staleTemporaryFileAgeSeconds)
            QFile::remove(entry.filePath());
    }
}

// A stored file is its owner's alone, also when it replaces one that others could read.
bool makePrivate(QFileDevice &file)
{
    return ::fchmod(file.handle(), S_IRUSR | S_IWUSR) == 0;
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

Result<QByteArray> readFileContents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(fileReadError(path, file.errorString()));
    QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(fileReadError(path, file.errorString()));
    return contents;
}

Result<QJsonObject> readJsonObject(const QString &path)
{
    const Result<QByteArray> contents = readFileContents(path);
    if (!contents)
        return std::unexpected(contents.error());
    return parseJsonObject(*contents);
}

VoidResult ensureFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        return {};
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString folder;
    for (const QString &component : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        folder += QLatin1Char('/') + component;
        const QByteArray nativeFolder = QFile::encodeName(folder);
        struct stat status {};
        if (::stat(nativeFolder.constData(), &status) == 0)
            continue;
        if (::mkdir(nativeFolder.constData(), S_IRWXU) != 0 && errno != EEXIST)
            break;
    }
    if (QFileInfo(absolute).isDir())
        return {};
    return std::unexpected(Error::fileSystem(QStringLiteral("The folder “%1” could not be created.").arg(path)));
}

VoidResult writeFileAtomically(const QString &path, const QByteArray &contents, FileUse use)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (VoidResult created = ensureFolder(folder); !created)
        return created;
    if (use == FileUse::stored)
        removeStaleTemporaryFiles(folder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(fileError(path, file.errorString()));
    if (use == FileUse::stored && !makePrivate(file))
        return std::unexpected(errnoFileError(path, errno));
    if (file.write(contents) != contents.size() || !file.commit())
        return std::unexpected(fileError(path, file.errorString()));
    return {};
}

Result<bool> writeFileIfAbsent(const QString &path, const QByteArray &contents)
{
    const QFileInfo target(path);
    if (VoidResult folder = ensureFolder(target.absolutePath()); !folder)
        return std::unexpected(folder.error());
    removeStaleTemporaryFiles(target.absolutePath());

    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return std::unexpected(fileError(path, temporary.errorString()));
    if (!makePrivate(temporary))
        return std::unexpected(errnoFileError(path, errno));
    if (temporary.write(contents) != contents.size() || !temporary.flush() || ::fsync(temporary.handle()) != 0)
        return std::unexpected(fileError(path, temporary.errorString()));

    // link(2) refuses an existing target, which makes the existence check and the write one step.
    if (::link(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    const int linkError = errno;
    if (linkError == EEXIST)
        return false;
    return std::unexpected(errnoFileError(path, linkError));
}

QString fittedFileName(const QString &folder, const QString &stem, const QString &ending)
{
    const long systemLimit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    const qsizetype limit = systemLimit > 0 ? systemLimit : NAME_MAX;
    const qsizetype stemBudget = limit - temporaryNameExtraBytes - QFile::encodeName(ending).size();
    qsizetype stemBytes = QFile::encodeName(stem).size();
    if (stemBytes <= stemBudget)
        return stem + ending;

    // Cut between two characters as a reader sees them, never inside one (nor between a letter and its accent).
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, stem);
    qsizetype kept = 0;
    stemBytes = 0;
    for (qsizetype next = boundaries.toNextBoundary(); next > 0; next = boundaries.toNextBoundary()) {
        stemBytes += QFile::encodeName(stem.sliced(kept, next - kept)).size();
        if (stemBytes > stemBudget)
            break;
        kept = next;
    }
    return stem.left(kept) + ending;
}
