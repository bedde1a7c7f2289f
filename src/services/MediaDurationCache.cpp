/*
 * Answers how long a media file plays from a hash of path to version and duration, and calls the
 * reader it is handed only when the hash has no entry for the file's present version. The first
 * lookup that gets a version fills the hash from JSON, and save() turns it back into JSON. save()
 * does not load anything itself: its change flag is set only after a lookup has loaded, so it
 * cannot replace the stored file with a hash that was never filled. Where both locks are needed,
 * m_saving is taken before m_mutex.
 */
#include "services/MediaDurationCache.h"

#include "models/JsonReader.h"
#include "platform/ApplicationSupport.h"
#include "platform/FileContents.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include <cmath>

const QString MediaDurationCache::fileName = QStringLiteral("MediaDurations.json");

namespace {

// readEntries() drops the whole file when the number in it differs, so raising this makes the
// media be read again.
constexpr qint64 schemaVersion = 1;
constexpr qint64 nanosecondsPerSecond = 1000000000;

// "seconds.nanoseconds", exact where a JSON number would round a time in nanoseconds.
QString modificationText(const FileVersion &version)
{
    // The nanoseconds are padded to nine digits: 5 seconds and 42 nanoseconds give "5.000000042".
    return QStringLiteral("%1.%2").arg(version.modifiedSeconds).arg(version.modifiedNanoseconds, 9, 10, QLatin1Char('0'));
}

// The part after the dot is read as a whole number, not as a fraction: "12.5" means 5 nanoseconds.
// The version may be partly filled when this returns false, so the caller must drop it then.
bool readModificationText(const QString &text, FileVersion &version)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    bool secondsValid = false;
    bool nanosecondsValid = false;
    if (parts.size() != 2)
        return false;
    version.modifiedSeconds = parts.at(0).toLongLong(&secondsValid);
    version.modifiedNanoseconds = parts.at(1).toLongLong(&nanosecondsValid);
    return secondsValid && nanosecondsValid && version.modifiedNanoseconds >= 0
        && version.modifiedNanoseconds < nanosecondsPerSecond;
}

} // namespace

MediaDurationCache::MediaDurationCache(std::optional<QString> storageDirectoryOverride)
    : m_storageDirectoryOverride(std::move(storageDirectoryOverride))
{
}

std::optional<double> MediaDurationCache::durationSeconds(const QString &path, const DurationReader &read)
{
    // Without a version there is nothing to compare later, so the reader's answer is passed on
    // unrecorded.
    const std::optional<FileVersion> version = fileVersion(path);
    if (!version)
        return read(path);
    {
        const QMutexLocker locker(&m_mutex);
        loadOnce();
        const auto known = m_entries.find(path);
        if (known != m_entries.end() && known->version == *version) {
            known->isCurrent = true;
            return known->durationSeconds;
        }
    }
    // Read outside the lock: other parses go on meanwhile. The version was taken first, so a file that changes
    // while it is read is recorded under its older version and read again next time.
    const std::optional<double> duration = read(path);
    // The hash may have changed while the lock was released, so the iterator from above is not
    // used again. Two threads that both missed a path both read it, and the later insert replaces
    // the earlier one.
    const QMutexLocker locker(&m_mutex);
    m_entries.insert(path, Entry{*version, duration, true});
    m_hasChanges = true;
    return duration;
}

void MediaDurationCache::save()
{
    // Lookups wait while the entries are gathered under m_mutex, but not while the file is
    // written.
    const QMutexLocker saving(&m_saving);
    QJsonObject files;
    {
        const QMutexLocker locker(&m_mutex);
        if (!m_hasChanges)
            return;
        for (auto entry = m_entries.begin(); entry != m_entries.end();) {
            // What this process has not met may have gone or changed since an earlier one recorded it.
            if (!entry->isCurrent && fileVersion(entry.key()) != entry->version) {
                // A file that gives no version compares unequal to the recorded one, so it is
                // dropped here too. The loop header has no increment because erase() already
                // returns the next entry.
                entry = m_entries.erase(entry);
                continue;
            }
            QJsonObject written{
                {QStringLiteral("byteCount"), entry->version.byteCount},
                {QStringLiteral("identity"), entry->version.identity},
                {QStringLiteral("modified"), modificationText(entry->version)},
            };
            // The key is left out for a file that gave no duration; readEntries() takes its
            // absence as that same answer.
            if (entry->durationSeconds)
                written.insert(QStringLiteral("durationSeconds"), *entry->durationSeconds);
            files.insert(entry.key(), written);
            ++entry;
        }
        // Cleared under the lock that covered the gathering, so an entry recorded during the write
        // sets it again and reaches the next save.
        m_hasChanges = false;
    }
    const std::optional<QString> path = filePath();
    const QByteArray contents =
        QJsonDocument(QJsonObject{{QStringLiteral("schemaVersion"), schemaVersion}, {QStringLiteral("files"), files}})
            .toJson(QJsonDocument::Compact);
    // Not a failure anyone needs to hear of: without the file, the next start only reads the media again.
    if (!path || !writeFileAtomically(*path, contents)) {
        const QMutexLocker locker(&m_mutex);
        m_hasChanges = true;
    }
}

void MediaDurationCache::loadOnce()
{
    if (m_isLoaded)
        return;
    // Set whatever the read gives, so an unreadable file is tried once and not at every lookup.
    m_isLoaded = true;
    m_entries = readEntries();
}

QHash<QString, MediaDurationCache::Entry> MediaDurationCache::readEntries() const
{
    QHash<QString, Entry> entries;
    const std::optional<QString> path = filePath();
    if (!path)
        return entries;
    const Result<QByteArray> contents = readFileContents(*path, largestStoreFileSize);
    if (!contents)
        return entries;
    const Result<QJsonObject> object = parseJsonObject(*contents);
    if (!object)
        return entries;
    JsonReader reader(*object);
    const qint64 version = reader.requiredInteger(QStringLiteral("schemaVersion"));
    const QJsonObject files = reader.requiredObject(QStringLiteral("files"));
    if (reader.failed() || version != schemaVersion)
        return entries;
    entries.reserve(files.size());
    for (auto file = files.constBegin(); file != files.constEnd(); ++file) {
        if (!file->isObject())
            continue;
        JsonReader fields(file->toObject());
        Entry entry;
        entry.version.byteCount = fields.requiredInteger(QStringLiteral("byteCount"));
        entry.version.identity = fields.requiredString(QStringLiteral("identity"));
        const QString modified = fields.requiredString(QStringLiteral("modified"));
        entry.durationSeconds = fields.optionalDouble(QStringLiteral("durationSeconds"));
        const bool durationValid =
            !entry.durationSeconds || (std::isfinite(*entry.durationSeconds) && *entry.durationSeconds > 0);
        // readModificationText() also fills in the two time fields, so it must run before the
        // entry is moved. isCurrent stays false, which makes save() check the file again unless a
        // lookup matches it first.
        if (!fields.failed() && durationValid && readModificationText(modified, entry.version))
            entries.insert(file.key(), std::move(entry));
    }
    return entries;
}

std::optional<QString> MediaDurationCache::filePath() const
{
    const Result<QString> folder = archiveFolder(m_storageDirectoryOverride);
    return folder ? std::optional(QDir(*folder).filePath(fileName)) : std::nullopt;
}
