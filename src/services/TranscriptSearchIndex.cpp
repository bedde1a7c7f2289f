#include "TranscriptSearchIndex.h"

#include "ApplicationSupport.h"
#include "DateForms.h"
#include "FileContents.h"
#include "FileIdentity.h"
#include "JsonReader.h"
#include "SearchText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
// place of its stored form in that file's text until the first use decodes it.
class IndexedTranscript::Content {
public:
    Content(TranscriptDocument transcript, QString normalizedSearchText)
        : m_decoded(true)
        , m_transcript(std::move(transcript))
        , m_normalizedSearchText(std::move(normalizedSearchText))
    {
    }

    Content(QByteArray text, JsonSpan entry, JsonSpan transcript, JsonSpan normalizedSearchText, QString path)
        : m_decoded(false)
        , m_text(std::move(text))
        , m_entrySpan(entry)
        , m_transcriptSpan(transcript)
        , m_normalizedSearchTextSpan(normalizedSearchText)
        , m_path(std::move(path))
    {
    }

    // What is read from here never changes once it has been decoded.
    const Content &decoded()
    {
        if (!m_decoded.load(std::memory_order_acquire))
            decode();
        return *this;
    }

    const TranscriptDocument &transcript() const { return m_transcript; }
    const QString &normalizedSearchText() const { return m_normalizedSearchText; }
    bool isDecodable() const { return m_decodable; }

    // The entry's stored JSON while it has not been decoded; none after.
    std::optional<QByteArray> undecodedJson()
    {
        if (m_decoded.load(std::memory_order_acquire))
            return std::nullopt;
        const std::lock_guard lock(m_lock);
        if (m_decoded.load(std::memory_order_relaxed))
            return std::nullopt;
        return m_text.mid(m_entrySpan.begin, m_entrySpan.size());
    }

private:
    void decode()
    {
        const std::lock_guard lock(m_lock);
        if (m_decoded.load(std::memory_order_relaxed))
            return;
        const Result<QJsonObject> object =
            parseJsonObject(QByteArray::fromRawData(m_text.constData() + m_transcriptSpan.begin, m_transcriptSpan.size()));
        Result<TranscriptDocument> transcript = object ? TranscriptDocument::fromJson(*object)
                                                       : Result<TranscriptDocument>(std::unexpected(object.error()));
        std::optional<QString> normalizedSearchText =
            JsonScanner(QByteArrayView(m_text).sliced(m_normalizedSearchTextSpan.begin, m_normalizedSearchTextSpan.size()))
                .readString();
        if (transcript && normalizedSearchText) {
            m_transcript = std::move(*transcript);
            m_normalizedSearchText = std::move(*normalizedSearchText);
        } else if (Result<TranscriptDocument> read = readTranscriptDocument(m_path)) {
            // A stored entry that does not decode counts for nothing, as a damaged index file does: the file
            // itself is read, as a build reads it.
            m_transcript = std::move(*read);
            m_normalizedSearchText = IndexedTranscript::searchText(m_transcript);
        } else {
            m_decodable = false;
        }
        // The index file's text goes once every entry read from it is decoded.
        m_text = QByteArray();
        m_decoded.store(true, std::memory_order_release);
    }

    std::mutex m_lock;
    std::atomic<bool> m_decoded;
    TranscriptDocument m_transcript;
    QString m_normalizedSearchText;
    bool m_decodable = true;
    QByteArray m_text;
    JsonSpan m_entrySpan;
    JsonSpan m_transcriptSpan;
    JsonSpan m_normalizedSearchTextSpan;
    QString m_path;
};

IndexedTranscript::IndexedTranscript(QString sourceURL, QDateTime sourceModifiedAt, TranscriptDocument transcript,
                                     QString normalizedSearchText)
    : sourceURL(std::move(sourceURL))
    , sourceModifiedAt(std::move(sourceModifiedAt))
    , m_content(std::make_shared<Content>(std::move(transcript), std::move(normalizedSearchText)))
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

Result<IndexedTranscript> IndexedTranscript::fromStoredJson(JsonScanner &scanner, const QByteArray &text,
                                                            const QString &path)
{
    const auto failure = [](const QString &message) { return std::unexpected(Error::decoding(message)); };
    if (scanner.peek() != '{')
        return failure(QStringLiteral("An entry is not an object."));
    const qsizetype begin = scanner.position();
    scanner.enterObject();

    // Only the file and its date are needed now; the document and the search text are passed over. A value of
    // the wrong kind (null counts as missing) fails the entry as soon as it is met.
    std::optional<QString> url;
    std::optional<QString> modifiedAt;
    std::optional<JsonSpan> transcript;
    std::optional<JsonSpan> normalizedSearchText;
    while (const std::optional<QString> key = scanner.nextKey()) {
        const char kind = scanner.peek();
        if (*key == u"sourceURL" || *key == u"sourceModifiedAt") {
            if (kind != '"')
                return failure(QStringLiteral("The value of \"%1\" is not text.").arg(*key));
            (*key == u"sourceURL" ? url : modifiedAt) = scanner.readString();
        } else if (*key == u"transcript") {
            if (kind != '{')
                return failure(QStringLiteral("The value of \"transcript\" is not an object."));
            transcript = scanner.skipValue();
        } else if (*key == u"normalizedSearchText") {
            if (kind != '"')
                return failure(QStringLiteral("The value of \"normalizedSearchText\" is not text."));
            normalizedSearchText = scanner.skipValue();
        } else {
            scanner.skipValue();
        }
    }
    if (scanner.failed())
        return failure(QStringLiteral("The index is not well-formed JSON."));
    const std::pair<bool, const char *> required[] = {{url.has_value(), "sourceURL"},
                                                      {modifiedAt.has_value(), "sourceModifiedAt"},
                                                      {transcript.has_value(), "transcript"},
                                                      {normalizedSearchText.has_value(), "normalizedSearchText"}};
    for (const auto &[present, key] : required) {
        if (!present)
            return failure(QStringLiteral("The required key \"%1\" is missing.").arg(QLatin1String(key)));
    }

    std::optional<QDateTime> modified = fromIso8601(*modifiedAt);
    if (!modified)
        return failure(QStringLiteral("The value of \"sourceModifiedAt\" is not an ISO-8601 date."));
    const QUrl parsed = QUrl::fromEncoded(url->toUtf8(), QUrl::StrictMode);
    if (!parsed.isValid() || !parsed.isLocalFile())
        return failure(QStringLiteral("The value of \"sourceURL\" is not a file URL."));

    IndexedTranscript entry;
    entry.sourceURL = parsed.toLocalFile();
    entry.sourceModifiedAt = std::move(*modified);
    entry.m_content = std::make_shared<Content>(text, JsonSpan{begin, scanner.position()}, *transcript,
                                                *normalizedSearchText, path);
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

IndexedTranscript TranscriptSearchIndex::indexedTranscript(const TranscriptDocument &transcript,
                                                           const QString &sourceURL,
                                                           const QDateTime &sourceModifiedAt)
{
    return IndexedTranscript(sourceURL, sourceModifiedAt, transcript, IndexedTranscript::searchText(transcript));
}

std::optional<TranscriptSearchIndex::StoredIndex> TranscriptSearchIndex::storedIndex() const
{
    // The index only saves work: whatever is wrong with its file, the files themselves are read again.
    const Result<QString> root = storageDirectory();
    if (!root)
        return std::nullopt;
    const QString path = QDir(*root).filePath(fileName);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const Result<QDateTime> writtenAt = fileModificationDate(path);
    // The entries are read without their documents, which most runs never need all of: a listing only
    // compares dates.
    const Result<QByteArray> text = readFileContents(path);
    if (!writtenAt || !text)
        return std::nullopt;
    JsonScanner scanner(*text);
    if (!scanner.enterObject())
        return std::nullopt;
    StoredIndex stored{.entries = {}, .writtenAt = *writtenAt};
    while (const std::optional<QString> key = scanner.nextKey()) {
        Result<IndexedTranscript> entry = IndexedTranscript::fromStoredJson(scanner, *text, *key);
        if (!entry)
            return std::nullopt;
        // The store writes a document to its entry's file: an entry that names another file than the one it
        // is stored under (an index file edited by someone) would have it write over that file.
        if (entry->sourceURL != *key) {
            stored.leftOut = true;
            continue;
        }
        stored.entries.insert(*key, std::move(*entry));
    }
    if (!scanner.atEnd())
        return std::nullopt;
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
        const Result<QDateTime> modified = fileModificationDate(path);
        if (!modified)
            return std::unexpected(modified.error());
        const auto known = entries.constFind(path);
        if (known != entries.constEnd() && isCurrent(*known, *modified))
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
    cachedEntries().insert(sourceURL, indexedTranscript(transcript, sourceURL, *modified));
    m_unwritten = true;
    return {};
}

VoidResult TranscriptSearchIndex::remove(const QString &sourceURL)
{
    const std::lock_guard lock(m_lock);
    cachedEntries().remove(sourceURL);
    m_unwritten = true;
    return writeCache();
}
