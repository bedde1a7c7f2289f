#include "TranscriptSearchIndex.h"

#include "ApplicationSupport.h"
#include "DateForms.h"
#include "FileContents.h"
#include "JsonReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

const QString TranscriptSearchIndex::fileName = QStringLiteral("TranscriptSearchIndex.json");

Result<TranscriptDocument> readTranscriptDocument(const QString &path)
{
    const Result<QJsonObject> object = readJsonObject(path);
    if (!object)
        return std::unexpected(object.error());
    return TranscriptDocument::fromJson(*object);
}

QString IndexedTranscript::searchText(const TranscriptDocument &transcript)
{
    QStringList artifactTexts;
    artifactTexts.reserve(transcript.sourceArtifacts.size());
    for (const SourceArtifact &artifact : transcript.sourceArtifacts)
        artifactTexts.append(artifact.searchableText());
    const QString text = transcript.title + QLatin1Char('\n') + transcript.recordingFolderPath + QLatin1Char('\n')
        + transcript.body + QLatin1Char('\n') + artifactTexts.join(QLatin1Char('\n'));
    return text.toLower();
}

QJsonObject IndexedTranscript::toJson() const
{
    return QJsonObject{
        {QStringLiteral("sourceURL"), QUrl::fromLocalFile(sourceURL).toString(QUrl::FullyEncoded)},
        {QStringLiteral("sourceModifiedAt"), toIso8601(sourceModifiedAt)},
        {QStringLiteral("transcript"), transcript.toJson()},
        {QStringLiteral("normalizedSearchText"), normalizedSearchText},
    };
}

Result<IndexedTranscript> IndexedTranscript::fromJson(const QJsonObject &object)
{
    JsonReader reader(object);
    const QString url = reader.requiredString(QStringLiteral("sourceURL"));
    IndexedTranscript entry{
        .sourceURL = QString(),
        .sourceModifiedAt = reader.requiredDate(QStringLiteral("sourceModifiedAt")),
        .transcript = reader.requiredRecord<TranscriptDocument>(QStringLiteral("transcript"), TranscriptDocument::fromJson),
        .normalizedSearchText = reader.requiredString(QStringLiteral("normalizedSearchText")),
    };
    if (!reader.failed()) {
        const QUrl parsed = QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode);
        if (!parsed.isValid() || !parsed.isLocalFile())
            reader.fail(QStringLiteral("The value of \"sourceURL\" is not a file URL."));
        entry.sourceURL = parsed.toLocalFile();
    }
    if (reader.failed())
        return std::unexpected(reader.error());
    return entry;
}

TranscriptSearchIndex::TranscriptSearchIndex(std::optional<QString> storageDirectory)
    : m_storageDirectoryOverride(std::move(storageDirectory))
{
}

Result<QString> TranscriptSearchIndex::storageDirectory() const
{
    return archiveFolder(m_storageDirectoryOverride);
}

Result<QDateTime> TranscriptSearchIndex::modificationDate(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::unexpected(Error::fileSystem(QStringLiteral("“%1” could not be read: %2")
                                                     .arg(QFileInfo(path).fileName(),
                                                          QString::fromLocal8Bit(std::strerror(errno)))));
    return QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000, Qt::UTC);
}

IndexedTranscript TranscriptSearchIndex::indexedTranscript(const TranscriptDocument &transcript,
                                                           const QString &sourceURL,
                                                           const QDateTime &sourceModifiedAt)
{
    return IndexedTranscript{.sourceURL = sourceURL, .sourceModifiedAt = sourceModifiedAt, .transcript = transcript,
                             .normalizedSearchText = IndexedTranscript::searchText(transcript)};
}

std::optional<TranscriptSearchIndex::Entries> TranscriptSearchIndex::storedEntries() const
{
    // The index only saves work: whatever is wrong with its file, the files themselves are read again.
    const Result<QString> root = storageDirectory();
    if (!root)
        return std::nullopt;
    const QString path = QDir(*root).filePath(fileName);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const Result<QJsonObject> object = readJsonObject(path);
    if (!object)
        return std::nullopt;
    Entries entries;
    entries.reserve(object->size());
    for (auto member = object->begin(); member != object->end(); ++member) {
        if (!member.value().isObject())
            return std::nullopt;
        Result<IndexedTranscript> entry = IndexedTranscript::fromJson(member.value().toObject());
        if (!entry)
            return std::nullopt;
        entries.insert(member.key(), std::move(*entry));
    }
    return entries;
}

VoidResult TranscriptSearchIndex::writeEntries(const Entries &entries) const
{
    QJsonObject object;
    for (auto entry = entries.begin(); entry != entries.end(); ++entry)
        object.insert(entry.key(), entry->toJson());
    const QByteArray encoded = QJsonDocument(object).toJson(QJsonDocument::Compact);
    const Result<QString> root = storageDirectory();
    if (!root)
        return std::unexpected(root.error());
    return writeFileAtomically(QDir(*root).filePath(fileName), encoded);
}

TranscriptSearchIndex::Entries &TranscriptSearchIndex::cachedEntries()
{
    if (!m_cachedEntries) {
        std::optional<Entries> stored = storedEntries();
        m_unwritten = !stored;
        m_cachedEntries = std::move(stored).value_or(Entries());
    }
    return *m_cachedEntries;
}

Result<QList<IndexedTranscript>> TranscriptSearchIndex::transcripts(const FileListing &fileURLs)
{
    const std::lock_guard lock(m_lock);
    if (m_cachedEntries && m_reconciled)
        return m_cachedEntries->values();

    bool changed = m_unwritten;
    Entries entries;
    if (m_cachedEntries) {
        entries = *m_cachedEntries;
    } else {
        std::optional<Entries> stored = storedEntries();
        changed = !stored;
        entries = std::move(stored).value_or(Entries());
    }
    const Result<QStringList> listed = fileURLs();
    if (!listed)
        return std::unexpected(listed.error());

    const QSet<QString> listedPaths(listed->begin(), listed->end());
    changed |= entries.removeIf([&](const Entries::iterator &entry) { return !listedPaths.contains(entry.key()); }) > 0;

    for (const QString &path : *listed) {
        const Result<QDateTime> modified = modificationDate(path);
        if (!modified)
            return std::unexpected(modified.error());
        // The stored date has no fraction of a second, so the file's date is compared without one.
        const auto known = entries.constFind(path);
        if (known != entries.constEnd() && toWholeSecond(known->sourceModifiedAt) == toWholeSecond(*modified))
            continue;
        // A file that cannot be decoded now keeps what was known of it, and is tried again once it changes.
        const Result<TranscriptDocument> transcript = readTranscriptDocument(path);
        if (!transcript)
            continue;
        entries.insert(path, indexedTranscript(*transcript, path, *modified));
        changed = true;
    }

    m_cachedEntries = std::move(entries);
    m_reconciled = true;
    m_unwritten = changed;
    // An index that still matches every file stays as it is: rewriting it would cost as much as a build.
    if (changed) {
        if (VoidResult written = writeEntries(*m_cachedEntries); !written)
            return std::unexpected(written.error());
        m_unwritten = false;
    }
    return m_cachedEntries->values();
}

VoidResult TranscriptSearchIndex::upsert(const TranscriptDocument &transcript, const QString &sourceURL)
{
    const std::lock_guard lock(m_lock);
    const Result<QDateTime> modified = modificationDate(sourceURL);
    if (!modified)
        return std::unexpected(modified.error());
    cachedEntries().insert(sourceURL, indexedTranscript(transcript, sourceURL, *modified));
    m_unwritten = true;
    return {};
}

VoidResult TranscriptSearchIndex::remove(const QString &sourceURL)
{
    const std::lock_guard lock(m_lock);
    Entries &entries = cachedEntries();
    entries.remove(sourceURL);
    m_unwritten = true;
    if (VoidResult written = writeEntries(entries); !written)
        return written;
    m_unwritten = false;
    return {};
}
