#include "services/TranscriptSearchIndex.h"

#include "models/DateForms.h"
#include "models/JsonReader.h"
#include "models/SearchText.h"
#include "platform/ApplicationSupport.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"
#include "platform/OpenedFile.h"
#include "services/TranscriptSearchIndexFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <atomic>

const QString TranscriptSearchIndex::fileName = QStringLiteral("TranscriptSearchIndex.json");

namespace {

// A text as a JSON string, escaped as the JSON writer escapes it.
QByteArray jsonStringText(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

Result<TranscriptDocument> readTranscriptDocument(const QString &path)
{
    const Result<QJsonObject> object = readJsonObject(path);
    if (!object)
        return std::unexpected(object.error());
    return TranscriptDocument::fromJson(*object);
}

// What an entry knows of its document: the document itself, or, for an entry reused from the index file, the
// place of its stored form in that file until the first use decodes it.
class IndexedTranscript::Content {
public:
    explicit Content(TranscriptDocument transcript)
        : m_decoded(true)
        , m_searchTextPending(true)
        , m_transcript(std::move(transcript))
    {
    }

    Content(std::shared_ptr<const OpenedFile> file, JsonSpan entry, QString path)
        : m_decoded(false)
        , m_file(std::move(file))
        , m_entry(entry)
        , m_path(std::move(path))
    {
    }

    // What is read from here never changes once it has been decoded.
    Content &decoded()
    {
        if (!m_decoded.load(std::memory_order_acquire))
            decode();
        return *this;
    }

    const TranscriptDocument &transcript() const { return m_transcript; }
    // Of a decoded entry.
    const QString &normalizedSearchText()
    {
        if (m_searchTextPending.load(std::memory_order_acquire)) {
            const std::lock_guard lock(m_lock);
            if (m_searchTextPending.load(std::memory_order_relaxed)) {
                m_normalizedSearchText = IndexedTranscript::searchText(m_transcript);
                m_searchTextPending.store(false, std::memory_order_release);
            }
        }
        return m_normalizedSearchText;
    }
    bool isDecodable() const { return m_decodable; }

    // The entry's stored JSON while it has not been decoded; none after, or when it cannot be read back.
    std::optional<QByteArray> undecodedJson()
    {
        if (m_decoded.load(std::memory_order_acquire))
            return std::nullopt;
        const std::lock_guard lock(m_lock);
        if (m_decoded.load(std::memory_order_relaxed))
            return std::nullopt;
        return readIndexFileEntryText(*m_file, m_entry);
    }

private:
    void decode()
    {
        const std::lock_guard lock(m_lock);
        if (m_decoded.load(std::memory_order_relaxed))
            return;
        if (std::optional<IndexFileContent> stored = readIndexFileContent(*m_file, m_entry)) {
            m_transcript = std::move(stored->transcript);
            m_normalizedSearchText = std::move(stored->normalizedSearchText);
        } else if (Result<TranscriptDocument> read = readTranscriptDocument(m_path)) {
            // A stored entry that does not decode counts for nothing, as a damaged index file does: the file
            // itself is read, as a build reads it.
            m_transcript = std::move(*read);
            m_normalizedSearchText = IndexedTranscript::searchText(m_transcript);
        } else {
            m_decodable = false;
        }
        // The index file is closed once every entry read from it is decoded.
        m_file.reset();
        m_decoded.store(true, std::memory_order_release);
    }

    std::mutex m_lock;
    std::atomic<bool> m_decoded;
    // The document is known but its search text not yet worked out.
    std::atomic<bool> m_searchTextPending{false};
    TranscriptDocument m_transcript;
    QString m_normalizedSearchText;
    bool m_decodable = true;
    std::shared_ptr<const OpenedFile> m_file;
    JsonSpan m_entry;
    QString m_path;
};

IndexedTranscript::IndexedTranscript(QString sourceURL, QDateTime sourceModifiedAt, TranscriptDocument transcript)
    : sourceURL(std::move(sourceURL))
    , sourceModifiedAt(std::move(sourceModifiedAt))
    , m_content(std::make_shared<Content>(std::move(transcript)))
{
}

const TranscriptDocument &IndexedTranscript::transcript() const
{
    static const TranscriptDocument none;
    return m_content ? m_content->decoded().transcript() : none;
}

const QString &IndexedTranscript::normalizedSearchText() const
{
    static const QString none;
    return m_content ? m_content->decoded().normalizedSearchText() : none;
}

bool IndexedTranscript::isDecodable() const
{
    return !m_content || m_content->decoded().isDecodable();
}

bool IndexedTranscript::operator==(const IndexedTranscript &other) const
{
    return sourceURL == other.sourceURL && sourceModifiedAt == other.sourceModifiedAt
        && isDecodable() == other.isDecodable() && transcript() == other.transcript()
        && normalizedSearchText() == other.normalizedSearchText();
}

QString IndexedTranscript::searchText(const TranscriptDocument &transcript)
{
    QStringList artifactTexts;
    artifactTexts.reserve(transcript.sourceArtifacts.size());
    for (const SourceArtifact &artifact : transcript.sourceArtifacts)
        artifactTexts.append(artifact.searchableText());
    const QString text = transcript.title + QLatin1Char('\n') + transcript.recordingFolderPath + QLatin1Char('\n')
        + transcript.body + QLatin1Char('\n') + artifactTexts.join(QLatin1Char('\n'));
    return searchLowercased(text);
}

QJsonObject IndexedTranscript::toJson() const
{
    return QJsonObject{
        {QStringLiteral("sourceURL"), QUrl::fromLocalFile(sourceURL).toString(QUrl::FullyEncoded)},
        {QStringLiteral("sourceModifiedAt"), toIso8601(sourceModifiedAt)},
        {QStringLiteral("transcript"), transcript().toJson()},
        {QStringLiteral("normalizedSearchText"), normalizedSearchText()},
    };
}

QByteArray IndexedTranscript::storedJson() const
{
    if (m_content) {
        if (std::optional<QByteArray> stored = m_content->undecodedJson())
            return *stored;
    }
    if (!isDecodable())
        return QByteArray();
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

IndexedTranscript IndexedTranscript::fromIndexFile(QString sourceURL, QDateTime sourceModifiedAt,
                                                   std::shared_ptr<const OpenedFile> file, JsonSpan entry, QString path)
{
    IndexedTranscript indexed;
    indexed.sourceURL = std::move(sourceURL);
    indexed.sourceModifiedAt = std::move(sourceModifiedAt);
    indexed.m_content = std::make_shared<Content>(std::move(file), entry, std::move(path));
    return indexed;
}

TranscriptSearchIndex::TranscriptSearchIndex(std::optional<QString> storageDirectory)
    : m_storageDirectoryOverride(std::move(storageDirectory))
{
}

Result<QString> TranscriptSearchIndex::storageDirectory() const
{
    return archiveFolder(m_storageDirectoryOverride);
}

std::optional<TranscriptSearchIndex::StoredIndex> TranscriptSearchIndex::storedIndex() const
{
    // The index only saves work: whatever is wrong with its file, the files themselves are read again.
    const Result<QString> root = storageDirectory();
    if (!root)
        return std::nullopt;
    Result<OpenedFile> opened = OpenedFile::open(QDir(*root).filePath(fileName));
    if (!opened)
        return std::nullopt;
    // Kept open for the entries, which read their documents from it when first used; what a later write puts
    // in its place does not change what they read.
    const auto file = std::make_shared<const OpenedFile>(std::move(*opened));
    std::optional<QList<IndexFileEntry>> entries = readIndexFileEntries(*file);
    if (!entries)
        return std::nullopt;

    StoredIndex stored{.entries = {}, .writtenAt = file->modifiedAt()};
    for (IndexFileEntry &entry : *entries) {
        // The store writes a document to its entry's file: an entry that names another file than the one it
        // is stored under (an index file edited by someone) would have it write over that file.
        if (entry.sourceURL != entry.key) {
            stored.leftOut = true;
            continue;
        }
        stored.entries.insert(entry.key, IndexedTranscript::fromIndexFile(std::move(entry.sourceURL),
                                                                         std::move(entry.sourceModifiedAt), file,
                                                                         entry.place, entry.key));
    }
    return stored;
}

VoidResult TranscriptSearchIndex::writeEntries(const Entries &entries) const
{
    // Written piece by piece, as the JSON writer would write the whole object, so that an entry that was
    // never decoded is copied as stored instead of being decoded to be encoded again.
    QStringList paths = entries.keys();
    std::ranges::sort(paths);
    QList<std::pair<QByteArray, QByteArray>> members;
    members.reserve(paths.size());
    qsizetype size = 2;
    for (const QString &path : paths) {
        QByteArray entry = entries.value(path).storedJson();
        if (entry.isEmpty())
            continue;
        members.append({jsonStringText(path), std::move(entry)});
        size += members.last().first.size() + members.last().second.size() + 2;
    }
    QByteArray encoded;
    encoded.reserve(size);
    encoded += '{';
    for (const auto &[key, entry] : members) {
        if (encoded.size() > 1)
            encoded += ',';
        encoded += key;
        encoded += ':';
        encoded += entry;
    }
    encoded += '}';
    const Result<QString> root = storageDirectory();
    if (!root)
        return std::unexpected(root.error());
    return writeFileAtomically(QDir(*root).filePath(fileName), encoded);
}

TranscriptSearchIndex::Entries TranscriptSearchIndex::loadStoredIndex()
{
    std::optional<StoredIndex> stored = storedIndex();
    m_unwritten = !stored || stored->leftOut;
    m_storedIndexWrittenAt = stored ? stored->writtenAt : QDateTime();
    return stored ? std::move(stored->entries) : Entries();
}

TranscriptSearchIndex::Entries &TranscriptSearchIndex::cachedEntries()
{
    if (!m_cachedEntries)
        m_cachedEntries = loadStoredIndex();
    return *m_cachedEntries;
}

// Dates are compared at whole seconds, as the index file stores them. A file written again within the second
// in which the index file was written keeps its entry's date with other content, so an entry is trusted only
// for a file last changed in an earlier second; one changed in that second or later (or any file, when there
// was no index file) is read again.
bool TranscriptSearchIndex::isCurrent(const IndexedTranscript &entry, const QDateTime &modified) const
{
    const QDateTime second = toWholeSecond(modified);
    return toWholeSecond(entry.sourceModifiedAt) == second && m_storedIndexWrittenAt.isValid()
        && second < toWholeSecond(m_storedIndexWrittenAt);
}

VoidResult TranscriptSearchIndex::writeCache()
{
    VoidResult written = writeEntries(*m_cachedEntries);
    m_writeFailed = !written;
    if (written)
        m_unwritten = false;
    return written;
}

Result<QList<IndexedTranscript>> TranscriptSearchIndex::transcripts(const FileListing &fileURLs)
{
    const std::lock_guard lock(m_lock);
    if (m_cachedEntries && m_reconciled) {
        if (m_writeFailed)
            (void)writeCache();
        return m_cachedEntries->values();
    }

    // A copy of a cache that updates made, so that a listing that fails leaves it as it was.
    Entries entries = m_cachedEntries ? *m_cachedEntries : loadStoredIndex();
    bool changed = m_unwritten;
    const Result<QStringList> listed = fileURLs();
    if (!listed)
        return std::unexpected(listed.error());

    const QSet<QString> listedPaths(listed->begin(), listed->end());
    changed |= entries.removeIf([&](const Entries::iterator &entry) { return !listedPaths.contains(entry.key()); }) > 0;

    for (const QString &path : *listed) {
        const Result<std::optional<QDateTime>> modified = existingFileModificationDate(path);
        if (!modified)
            return std::unexpected(modified.error());
        // Removed since the listing: it is left out, as the next listing will leave it out.
        if (!*modified) {
            changed |= entries.remove(path);
            continue;
        }
        const auto known = entries.constFind(path);
        if (known != entries.constEnd() && isCurrent(*known, **modified))
            continue;
        // A file that cannot be decoded now keeps what was known of it, and is tried again once it changes.
        const Result<TranscriptDocument> transcript = readTranscriptDocument(path);
        if (!transcript)
            continue;
        IndexedTranscript entry(path, **modified, *transcript);
        // Worked out with the reading of the file, as before any search: a build reads many files at once.
        (void)entry.normalizedSearchText();
        entries.insert(path, std::move(entry));
        changed = true;
    }

    m_cachedEntries = std::move(entries);
    m_reconciled = true;
    if (changed)
        ++m_fileSetGeneration;
    m_unwritten = changed;
    // An index that still matches every file stays as it is: rewriting it would cost as much as a build. A
    // failed write is no failure of the listing, whose answer is in memory.
    if (changed)
        (void)writeCache();
    return m_cachedEntries->values();
}

VoidResult TranscriptSearchIndex::upsert(const TranscriptDocument &transcript, const QString &sourceURL)
{
    const std::lock_guard lock(m_lock);
    const Result<QDateTime> modified = fileModificationDate(sourceURL);
    if (!modified)
        return std::unexpected(modified.error());
    Entries &entries = cachedEntries();
    const auto known = entries.constFind(sourceURL);
    if (known == entries.constEnd() || known->transcript().origin != transcript.origin
        || known->transcript().recordingFolderPath != transcript.recordingFolderPath)
        ++m_fileSetGeneration;
    entries.insert(sourceURL, IndexedTranscript(sourceURL, *modified, transcript));
    m_unwritten = true;
    return {};
}

VoidResult TranscriptSearchIndex::remove(const QString &sourceURL)
{
    const std::lock_guard lock(m_lock);
    if (cachedEntries().remove(sourceURL))
        ++m_fileSetGeneration;
    m_unwritten = true;
    return writeCache();
}

quint64 TranscriptSearchIndex::fileSetGeneration()
{
    return m_fileSetGeneration;
}
