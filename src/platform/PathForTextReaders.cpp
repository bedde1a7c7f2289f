/*
 * Passes a path on unchanged when its bytes are UTF-8, and otherwise makes a randomly named
 * symbolic link to the file that lasts as long as the returned object. `m_linked` records which
 * was done, and moves with the object.
 */
#include "platform/PathForTextReaders.h"

#include "platform/NativePath.h"
#include "platform/TemporaryFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace {

// The link's extension: the file's own where it is plain letters and digits, else none.
QString plainExtension(const QString &path)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,16}$"));
    // `suffix` is what follows the last dot, so "talk.tar.gz" gives ".gz"; one holding an
    // undecoded byte fails the match, which keeps it out of the link's name.
    const QString suffix = QFileInfo(path).suffix();
    return plain.match(suffix).hasMatch() ? QLatin1Char('.') + suffix : QString();
}

} // namespace

Result<PathForTextReaders> PathForTextReaders::of(const QString &path)
{
    if (!holdsUndecodedBytes(path))
        return PathForTextReaders(path, false);
    const Result<QString> folder = privateTemporaryFolder();
    if (!folder)
        return std::unexpected(folder.error());
    const QString link = QDir(*folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + plainExtension(path));
    // A relative target would be resolved from the link's folder, so it is made absolute first.
    const QByteArray target = nativePath(QFileInfo(path).absoluteFilePath());
    if (::symlink(target.constData(), nativePath(link).constData()) != 0)
        return std::unexpected(Error::fileSystem(QStringLiteral("“%1” could not be handed on: %2")
                                                     .arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(std::strerror(errno)))));
    return PathForTextReaders(link, true);
}

PathForTextReaders::PathForTextReaders(QString path, bool linked)
    : m_path(std::move(path))
    , m_linked(linked)
{
}

PathForTextReaders::PathForTextReaders(PathForTextReaders &&other) noexcept
    : m_path(std::move(other.m_path))
    , m_linked(std::exchange(other.m_linked, false))
{
}

PathForTextReaders::~PathForTextReaders()
{
    // Without a link, `m_path` is the caller's own file, which must not be deleted.
    if (m_linked)
        ::unlink(nativePath(m_path).constData());
}
