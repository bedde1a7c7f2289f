#include "FileContents.h"

#include "JsonReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

Error fileError(const QString &path, const QString &reason)
{
    return Error::fileSystem(QStringLiteral("“%1” could not be written: %2").arg(QFileInfo(path).fileName(), reason));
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
    if (QFileInfo(path).isDir() || QDir().mkpath(path))
        return {};
    return std::unexpected(Error::fileSystem(QStringLiteral("The folder “%1” could not be created.").arg(path)));
}

VoidResult writeFileAtomically(const QString &path, const QByteArray &contents)
{
    if (VoidResult folder = ensureFolder(QFileInfo(path).absolutePath()); !folder)
        return folder;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(fileError(path, file.errorString()));
    if (file.write(contents) != contents.size() || !file.commit())
        return std::unexpected(fileError(path, file.errorString()));
    return {};
}

Result<bool> writeFileIfAbsent(const QString &path, const QByteArray &contents)
{
    const QFileInfo target(path);
    if (VoidResult folder = ensureFolder(target.absolutePath()); !folder)
        return std::unexpected(folder.error());

    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return std::unexpected(fileError(path, temporary.errorString()));
    if (temporary.write(contents) != contents.size() || !temporary.flush() || ::fsync(temporary.handle()) != 0)
        return std::unexpected(fileError(path, temporary.errorString()));

    // link(2) refuses an existing target, which makes the existence check and the write one step.
    if (::link(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    const int linkError = errno;
    if (linkError == EEXIST)
        return false;
    return std::unexpected(fileError(path, QString::fromLocal8Bit(std::strerror(linkError))));
}
