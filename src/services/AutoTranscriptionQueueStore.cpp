/*
 * Stores the transcription queue as one JSON file and hands every failure back as an error value.
 * Loading and saving both resolve the path first, then hold the file's lock in a local until they
 * return. Both replace the file through the same write step, which decodes what is already there
 * before overwriting it.
 */
#include "services/AutoTranscriptionQueueStore.h"

#include "models/JsonReader.h"
#include "platform/ApplicationSupport.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"
#include "platform/NativePath.h"
#include "platform/StoreFileLock.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString queueFileName = QStringLiteral("AutoTranscriptionQueue.json");

Result<AutoTranscriptionQueueSnapshot> readSnapshot(const QString &path)
{
    const Result<QByteArray> contents = readFileContents(path, largestStoreFileSize);
    if (!contents)
        return std::unexpected(contents.error());
    const Result<QJsonObject> object = parseJsonObject(*contents);
    if (!object)
        return std::unexpected(object.error());
    return AutoTranscriptionQueueSnapshot::fromJson(*object);
}

// Moves a queue file that cannot be read out of the way under a name of its own, for someone to look at.
VoidResult setAsideIfUnreadable(const QString &path)
{
    // A missing file and one that decodes both need no move. A failed read counts the same as bad
    // JSON, and the decoded snapshot is dropped.
    if (!pathExists(path) || readSnapshot(path))
        return {};
    if (const Result<QString> aside = setFileAside(path); !aside)
        return std::unexpected(aside.error());
    return {};
}

} // namespace

AutoTranscriptionQueueStore::AutoTranscriptionQueueStore(std::optional<QString> storageDirectoryOverride)
    : m_storageDirectoryOverride(std::move(storageDirectoryOverride))
{
}

Result<QString> AutoTranscriptionQueueStore::queueURL() const
{
    const Result<QString> folder = archiveFolder(m_storageDirectoryOverride);
    if (!folder)
        return std::unexpected(folder.error());
    return QDir(*folder).filePath(queueFileName);
}

Result<AutoTranscriptionQueueSnapshot> AutoTranscriptionQueueStore::load() const
{
    const Result<QString> path = queueURL();
    if (!path)
        return std::unexpected(path.error());
    if (!pathExists(*path))
        return AutoTranscriptionQueueSnapshot::empty();

    // A second instance starting up puts the items back while the first may be saving: the read and the
    // rewrite are one step, so the other's save is neither lost nor half undone.
    const Result<StoreFileLock> lock = StoreFileLock::forChanging(*path);
    if (!lock)
        return std::unexpected(lock.error());
    // Returning a failure here keeps a damaged file away from the write step, which would move it.
    Result<AutoTranscriptionQueueSnapshot> snapshot = readSnapshot(*path);
    if (!snapshot)
        return snapshot;

    // With one queued and one in-progress item, only the second is altered and the file is written
    // once after the loop; with none in progress it is not written.
    bool changed = false;
    for (AutoTranscriptionQueueItem &item : snapshot->items) {
        if (item.state != AutoTranscriptionQueueState::inProgress)
            continue;
        item.state = AutoTranscriptionQueueState::queued;
        item.statusDetail = QStringLiteral("Interrupted by relaunch; ready to resume");
        item.updatedAt = QDateTime::currentDateTimeUtc();
        changed = true;
    }
    if (changed) {
        // Calls write directly because save would ask for the lock already held here. If the
        // rewrite fails, the load fails too, although the queue was read.
        if (VoidResult saved = write(*path, *snapshot); !saved)
            return std::unexpected(saved.error());
    }
    return snapshot;
}

VoidResult AutoTranscriptionQueueStore::save(const AutoTranscriptionQueueSnapshot &snapshot) const
{
    const Result<QString> path = queueURL();
    if (!path)
        return std::unexpected(path.error());
    const Result<StoreFileLock> lock = StoreFileLock::forChanging(*path);
    if (!lock)
        return std::unexpected(lock.error());
    return write(*path, snapshot);
}

VoidResult AutoTranscriptionQueueStore::write(const QString &path, const AutoTranscriptionQueueSnapshot &snapshot)
{
    // Must come before the replacement, which would otherwise destroy the undecodable file. If the
    // move fails, nothing is written and the old file stays.
    if (VoidResult setAside = setAsideIfUnreadable(path); !setAside)
        return setAside;
    return writeFileAtomically(path, QJsonDocument(snapshot.toJson()).toJson(QJsonDocument::Indented));
}
