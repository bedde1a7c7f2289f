/*
 * Judges whether a snapshot's original file still holds the bytes that were read, cheapest check
 * first. An empty optional means undecided: it passes from the metadata check to the full
 * judgement, which then opens the file, checks the open descriptor by the same rule and hashes the
 * contents.
 */
#include "services/SourceArtifactAvailability.h"

#include "platform/NativePath.h"

#include <QCryptographicHash>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the file's metadata rules it out as the snapshot's file.
std::optional<SourceArtifactAvailability> judgedByStatus(const struct stat &status, const SourceArtifact &artifact)
{
    if (!S_ISREG(status.st_mode) || status.st_size != artifact.byteCount)
        return SourceArtifactAvailability::changed;
    return std::nullopt;
}

} // namespace

std::optional<SourceArtifactAvailability> sourceArtifactAvailabilityWithoutReading(const SourceArtifact &artifact)
{
    struct stat status {};
    if (artifact.originalPath.isEmpty() || ::stat(nativePath(artifact.originalPath).constData(), &status) != 0)
        return SourceArtifactAvailability::missing;
    return judgedByStatus(status, artifact);
}

SourceArtifactAvailability sourceArtifactAvailability(const SourceArtifact &artifact)
{
    if (const std::optional<SourceArtifactAvailability> known = sourceArtifactAvailabilityWithoutReading(artifact))
        return *known;
    // Not blocking on open: the path was looked at a moment ago, and may hold a pipe by now.
    const int descriptor = ::open(nativePath(artifact.originalPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT ? SourceArtifactAvailability::missing : SourceArtifactAvailability::changed;
    QFile file;
    // From here the QFile owns the descriptor and closes it on each return below; when its open
    // fails, this function closes it.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return SourceArtifactAvailability::changed;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return SourceArtifactAvailability::changed;
    // Judged again on the open descriptor, which stays with one file whatever the path comes to
    // name, so a pipe is turned away before the first read.
    if (const std::optional<SourceArtifactAvailability> known = judgedByStatus(status, artifact))
        return *known;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!digest.addData(&file))
        return SourceArtifactAvailability::changed;
    // toHex writes lower-case digits and the comparison is exact, so the stored digest must be
    // lower case too.
    return QString::fromLatin1(digest.result().toHex()) == artifact.sha256 ? SourceArtifactAvailability::current
                                                                          : SourceArtifactAvailability::changed;
}
