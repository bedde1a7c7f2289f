#include "services/TranscriptSearchIndex.h"

#include "models/DateForms.h"
#include "models/JsonReader.h"
#include "models/JsonStringMember.h"
#include "models/SearchText.h"
#include "platform/ApplicationSupport.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"
#include "platform/OpenedFile.h"
#include "services/SearchGrams.h"
#include "services/TranscriptArchive.h"
#include "services/TranscriptSearchIndexFile.h"

#include <QDir>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <utility>

const QString TranscriptSearchIndex::fileName = QStringLiteral("TranscriptSearchIndex.json");
const QString TranscriptSearchIndex::gramsFileName = QStringLiteral("TranscriptSearchIndex.grams");


Result<TranscriptDocument> readTranscriptDocument(const QString &path)
{
    Result<QByteArray> contents = readFileContents(path, TranscriptArchive::largestTranscriptFileSize);
    if (!contents)
        return std::unexpected(contents.error());
    return TranscriptDocument::fromJsonText(std::move(*contents));
}

// What an entry keeps of its document: for an entry a build read or a save wrote, only the transcript file,
// until the index file holds it; or, for an entry reused from the index file, the place of its stored form in
// that file. The first use of a reused entry checks that it decodes; one that does not is
// read from its transcript file instead, as a build reads it, and kept as that file's compact JSON.
class IndexedTranscript::Content {
public:
    // Of a transcript file just read and decoded, or written, which is read again whenever it is used.
    explicit Content(QString transcriptFile)
        : m_state(State::inTranscriptFile)
        , m_transcriptFile(std::move(transcriptFile))
    {
    }

    Content(std::shared_ptr<const OpenedFile> file, JsonSpan entry, QString path)
        : m_state(State::unchecked)
        , m_file(std::move(file))
        , m_entry(entry)
        , m_path(std::move(path))
    {
    }

    std::optional<TranscriptDocument> document()
    {
        check();
        return held();
    }
    std::optional<TranscriptDocument> heldDocument()
    {
        if (m_state.load(std::memory_order_acquire) == State::unchecked)
            return std::nullopt;
        return held();
    }
    QString searchText()
    {
        check();
        if (m_state.load(std::memory_order_acquire) == State::stored) {
            if (std::optional<IndexFileContent> stored = readIndexFileContent(*m_file, m_entry))
                return std::move(stored->normalizedSearchText);
            return QString();
        }
        const std::optional<TranscriptDocument> transcript = held();
        return transcript ? IndexedTranscript::searchText(*transcript) : QString();
    }
    bool isDecodable()
    {
        check();
        return m_state.load(std::memory_order_acquire) != State::undecodable;
    }
    bool isFromIndexFile() const { return !m_path.isEmpty(); }

    // The same entry, read from where a write of the index file put its stored form: one that knew it decodes
    // still knows, and one reused from an older index file is still checked when first used.
    std::shared_ptr<Content> writtenTo(std::shared_ptr<const OpenedFile> file, JsonSpan entry)
    {
        auto moved = std::make_shared<Content>(std::move(file), entry, m_path);
        const State state = m_state.load(std::memory_order_acquire);
        if (state == State::compact || state == State::stored || state == State::inTranscriptFile)
            moved->m_state.store(State::stored, std::memory_order_release);
        return moved;
    }

    // The stored form of a reused entry, as the index file holds it, until its use finds it does not decode.
    std::optional<QByteArray> storedEntryJson()
    {
        const State state = m_state.load(std::memory_order_acquire);
        if (state != State::unchecked && state != State::stored)
            return std::nullopt;
        return readIndexFileEntryText(*m_file, m_entry);
    }
    // The document's compact JSON and its search text, for an entry that keeps the one or its transcript file;
    // the document is decoded once for both.
    std::optional<std::pair<QByteArray, QString>> compactJsonAndSearchText()
    {
        check();
        const State state = m_state.load(std::memory_order_acquire);
        if (state != State::compact && state != State::inTranscriptFile)
            return std::nullopt;
        const std::optional<TranscriptDocument> transcript = held();
        if (!transcript)
            return std::nullopt;
        QByteArray json =
            state == State::compact ? m_json : transcript->toJsonText(QJsonDocument::Compact);
        return std::pair(std::move(json), IndexedTranscript::searchText(*transcript));
    }

private:
    enum class State { unchecked, stored, compact, inTranscriptFile, undecodable };

    // Once checked, the state and what it says is kept never change again.
    void check()
    {
        if (m_state.load(std::memory_order_acquire) != State::unchecked)
            return;
        const std::lock_guard lock(m_lock);
        if (m_state.load(std::memory_order_relaxed) != State::unchecked)
            return;
        if (readIndexFileContent(*m_file, m_entry)) {
            m_state.store(State::stored, std::memory_order_release);
            return;
        }
        // A stored entry that does not decode counts for nothing, as a damaged index file does: the file
        // itself is read, as a build reads it.
        State checked = State::undecodable;
        if (Result<TranscriptDocument> read = readTranscriptDocument(m_path)) {
            m_json = read->toJsonText(QJsonDocument::Compact);
            checked = State::compact;
        }
        m_file.reset();
        m_state.store(checked, std::memory_order_release);
    }

    // Of a checked entry.
    std::optional<TranscriptDocument> held() const
    {
        switch (m_state.load(std::memory_order_acquire)) {
        case State::stored:
            if (std::optional<IndexFileContent> stored = readIndexFileContent(*m_file, m_entry))
                return std::move(stored->transcript);
            return std::nullopt;
        case State::compact: {
            Result<TranscriptDocument> transcript = TranscriptDocument::fromJsonText(m_json);
            return transcript ? std::optional(std::move(*transcript)) : std::nullopt;
        }
        case State::inTranscriptFile: {
            Result<TranscriptDocument> transcript = readTranscriptDocument(m_transcriptFile);
            return transcript ? std::optional(std::move(*transcript)) : std::nullopt;
        }
        case State::unchecked:
        case State::undecodable:
            return std::nullopt;
        }
        return std::nullopt;
    }

    std::mutex m_lock;
    std::atomic<State> m_state;
    // The document's compact JSON, once the state is `compact`.
    QByteArray m_json;
    // The transcript file, while the state is `inTranscriptFile`.
    QString m_transcriptFile;
    // The index file and the entry's place in it, while the state is `unchecked` or `stored`.
    std::shared_ptr<const OpenedFile> m_file;
    JsonSpan m_entry;
    QString m_path;
};

TranscriptDocument IndexedTranscript::transcript() const
{
    std::optional<TranscriptDocument> document = m_content ? m_content->document() : std::nullopt;
    return document ? std::move(*document) : TranscriptDocument();
}

QString IndexedTranscript::normalizedSearchText() const
{
    return m_content ? m_content->searchText() : QString();
}

std::optional<TranscriptSummary> IndexedTranscript::summary() const
{
    if (m_summary)
        return m_summary;
    if (!m_content)
        return TranscriptSummary::of(TranscriptDocument());
    const std::optional<TranscriptDocument> document = m_content->document();
    if (!document)
        return std::nullopt;
    return TranscriptSummary::of(*document);
}

std::optional<TranscriptSummary> IndexedTranscript::summaryIfKnown() const
{
    if (m_summary)
        return m_summary;
    if (const std::optional<TranscriptDocument> held = heldTranscript())
        return TranscriptSummary::of(*held);
    return std::nullopt;
}

std::optional<TranscriptDocument> IndexedTranscript::heldTranscript() const
{
    return m_content ? m_content->heldDocument() : std::nullopt;
}

bool IndexedTranscript::isFromIndexFile() const
{
    return m_content && m_content->isFromIndexFile();
}

bool IndexedTranscript::isDecodable() const
{
    return !m_content || m_content->isDecodable();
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

QByteArray IndexedTranscript::storedJson() const
{
    if (!m_content)
        return QByteArray();
    if (std::optional<QByteArray> stored = m_content->storedEntryJson())
        return *stored;
    const std::optional<std::pair<QByteArray, QString>> content = m_content->compactJsonAndSearchText();
    if (!content)
        return QByteArray();
    const auto &[transcript, searchText] = *content;
    // As the JSON writer writes the entry, keys in order, without encoding the document's JSON again.
    QByteArray json;
    json.reserve(transcript.size() + searchText.size() + 256);
    json += "{\"normalizedSearchText\":";
    json += JsonStringMember::encode(searchText);
    json += ",\"sourceModifiedAt\":";
    json += JsonStringMember::encode(toIso8601(sourceModifiedAt));
    json += ",\"sourceURL\":";
    json += JsonStringMember::encode(QUrl::fromLocalFile(sourceURL).toString(QUrl::FullyEncoded));
    json += ",\"transcript\":";
    json += transcript;
    json += '}';
    return json;
}

IndexedTranscript IndexedTranscript::readFromTranscriptFile(QString sourceURL, QDateTime sourceModifiedAt)
{
    IndexedTranscript indexed;
    indexed.m_content = std::make_shared<Content>(sourceURL);
    indexed.sourceURL = std::move(sourceURL);
    indexed.sourceModifiedAt = std::move(sourceModifiedAt);
    return indexed;
}

bool IndexedTranscript::sharesContentWith(const IndexedTranscript &other) const
{
    return m_content == other.m_content;
}

IndexedTranscript IndexedTranscript::readFrom(std::shared_ptr<const OpenedFile> file, JsonSpan entry) const
{
    IndexedTranscript moved = *this;
    moved.m_content = m_content ? m_content->writtenTo(std::move(file), entry) : nullptr;
    return moved;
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

TranscriptSearchIndex::StoredIndex TranscriptSearchIndex::storedIndex() const
{
    // The index only saves work: whatever is wrong with its file, the files themselves are read again.
    const Result<QString> root = storageDirectory();
    StoredIndex stored;
    stored.owesWrite = true;
    if (!root)
        return stored;
    stored.grams = TranscriptGramIndex::read(QDir(*root).filePath(gramsFileName));
    Result<OpenedFile> opened = OpenedFile::open(QDir(*root).filePath(fileName));
    if (!opened)
        return stored;
    // Kept open for the entries, which read their documents from it when first used; what a later write puts
    // in its place does not change what they read.
    const auto file = std::make_shared<const OpenedFile>(std::move(*opened));
    std::optional<QList<IndexFileEntry>> entries = readIndexFileEntries(*file);
    if (!entries)
        return stored;

    stored.writtenAt = file->modifiedAt();
    stored.owesWrite = false;
    for (IndexFileEntry &entry : *entries) {
        // The store writes a document to its entry's file: an entry that names another file than the one it
        // is stored under (an index file edited by someone) would have it write over that file.
        if (entry.sourceURL != entry.key) {
            stored.owesWrite = true;
            continue;
        }
        stored.entries.insert(entry.key, IndexedTranscript::fromIndexFile(std::move(entry.sourceURL),
                                                                         std::move(entry.sourceModifiedAt), file,
                                                                         entry.place, entry.key));
    }
    return stored;
}

Result<TranscriptSearchIndex::WrittenPlaces> TranscriptSearchIndex::writeEntries(const Entries &entries,
                                                                             const TranscriptGramIndex &grams) const
{
    const Result<QString> root = storageDirectory();
    if (!root)
        return std::unexpected(root.error());
    QStringList paths = entries.keys();
    std::ranges::sort(paths);
    WrittenPlaces places;
    places.reserve(paths.size());
    // Written piece by piece, as the JSON writer would write the whole object, with one entry in memory at a
    // time; an entry that was never decoded is copied as stored instead of being decoded to be encoded again.
    const auto produce = [&](const ContentWriter &write) -> VoidResult {
        qint64 offset = 0;
        const auto put = [&](QByteArrayView piece) {
            offset += piece.size();
            return write(piece);
        };
        VoidResult written = put("{");
        for (const QString &path : std::as_const(paths)) {
            if (!written)
                return written;
            const QByteArray entry = entries.value(path).storedJson();
            if (entry.isEmpty())
                continue;
            written = put((places.isEmpty() ? QByteArray() : QByteArray(",")) + JsonStringMember::encode(path) + ':');
            places.insert(path, JsonSpan{.begin = offset, .end = offset + entry.size()});
            if (written)
                written = put(entry);
        }
        return written ? put("}") : written;
    };
    if (VoidResult written = writeFileAtomically(QDir(*root).filePath(fileName), produce); !written)
        return std::unexpected(written.error());
    if (VoidResult written = grams.write(QDir(*root).filePath(gramsFileName)); !written)
        return std::unexpected(written.error());
    return places;
}

void TranscriptSearchIndex::apply(const Change &change, Entries &entries, TranscriptGramIndex &grams)
{
    if (!change.entry) {
        entries.remove(change.path);
        grams.remove(change.path);
        return;
    }
    entries.insert(change.path, *change.entry);
    grams.setPending(change.path, change.entry->sourceModifiedAt, *change.summary);
}

void TranscriptSearchIndex::record(Change change)
{
    ++m_changeCount;
    m_unwritten = true;
    if (m_cachedEntries)
        apply(change, *m_cachedEntries, m_grams);
    if (!m_cachedEntries || m_replacing)
        m_pendingChanges.append(std::move(change));
}

void TranscriptSearchIndex::loadCacheIfNeeded()
{
    {
        const std::lock_guard lock(m_lock);
        if (m_cachedEntries)
            return;
    }
    // Read without the state's lock: an index file of a large archive takes seconds to go through.
    StoredIndex stored = storedIndex();
    const std::lock_guard lock(m_lock);
    for (const Change &change : std::as_const(m_pendingChanges))
        apply(change, stored.entries, stored.grams);
    m_unwritten = stored.owesWrite || !m_pendingChanges.isEmpty();
    m_pendingChanges.clear();
    m_cachedEntries = std::move(stored.entries);
    m_grams = std::move(stored.grams);
    m_storedIndexWrittenAt = stored.writtenAt;
}

// Dates are compared at whole seconds, as the index file stores them. A file written again within the second
// in which the index file was written keeps its entry's date with other content, so an entry is trusted only
// for a file last changed in an earlier second; one changed in that second or later (or any file, when there
// was no index file) is read again.
bool TranscriptSearchIndex::isCurrent(const IndexedTranscript &entry, const QDateTime &modified,
                                      const QDateTime &indexWrittenAt)
{
    const QDateTime second = toWholeSecond(modified);
    return toWholeSecond(entry.sourceModifiedAt) == second && indexWrittenAt.isValid()
        && second < toWholeSecond(indexWrittenAt);
}

bool TranscriptSearchIndex::reconcileGrams(Entries &entries, TranscriptGramIndex &grams, const QSet<QString> &read)
{
    bool changed = grams.keepOnly(QSet<QString>(entries.keyBegin(), entries.keyEnd()));
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        // Read in this listing: its runs were set as it was read.
        if (read.contains(entry.key()))
            continue;
        if (std::optional<TranscriptSummary> summary = grams.currentSummary(entry.key(), entry->sourceModifiedAt)) {
            entry->setSummary(std::move(*summary));
            continue;
        }
        // Stored without runs that still stand for it: worked out from the document.
        std::optional<TranscriptSummary> summary = entry->summary();
        if (!summary) {
            // Archive search lists what the runs name: a file without a document is in no listing.
            grams.remove(entry.key());
            continue;
        }
        grams.set(entry.key(), entry->sourceModifiedAt, *summary, searchGrams(entry->normalizedSearchText()));
        entry->setSummary(std::move(*summary));
        changed = true;
    }
    return changed;
}

VoidResult TranscriptSearchIndex::writeOwed()
{
    Entries entries;
    TranscriptGramIndex grams;
    quint64 changeCount = 0;
    {
        const std::lock_guard lock(m_lock);
        if (!m_cachedEntries || (!m_unwritten && !m_writeFailed))
            return {};
        entries = *m_cachedEntries;
        grams = m_grams;
        changeCount = m_changeCount;
        m_unwritten = false;
    }
    // The files saved since the runs were last worked out, whose documents the copy holds.
    for (const QString &path : grams.pendingPaths()) {
        const auto entry = entries.constFind(path);
        const std::optional<TranscriptSummary> summary =
            entry == entries.constEnd() ? std::nullopt : entry->summary();
        if (summary)
            grams.set(path, entry->sourceModifiedAt, *summary, searchGrams(entry->normalizedSearchText()));
        else
            grams.remove(path);
    }
    Result<WrittenPlaces> written = writeEntries(entries, grams);
    // Each entry written now reads its document from the new file, so that what it held in memory goes.
    std::shared_ptr<const OpenedFile> file;
    if (written) {
        const Result<QString> root = storageDirectory();
        Result<OpenedFile> opened = root ? OpenedFile::open(QDir(*root).filePath(fileName))
                                         : Result<OpenedFile>(std::unexpected(root.error()));
        if (opened)
            file = std::make_shared<const OpenedFile>(std::move(*opened));
    }
    const std::lock_guard lock(m_lock);
    m_writeFailed = !written;
    if (!written) {
        m_unwritten = true;
        return std::unexpected(written.error());
    }
    // The runs worked out for the write stand for the cache unless it changed meanwhile; else they are worked
    // out again at the next write.
    if (m_changeCount == changeCount)
        m_grams = std::move(grams);
    if (file && m_cachedEntries)
        moveEntriesToWrittenFile(*m_cachedEntries, entries, *written, file);
    return {};
}

void TranscriptSearchIndex::moveEntriesToWrittenFile(Entries &cache, const Entries &written, const WrittenPlaces &places,
                                                     const std::shared_ptr<const OpenedFile> &file)
{
    for (auto place = places.cbegin(); place != places.cend(); ++place) {
        const auto cached = cache.find(place.key());
        // An entry replaced while the file was written keeps what it holds; it goes into the next write.
        if (cached == cache.end() || !cached->sharesContentWith(written.value(place.key())))
            continue;
        *cached = cached->readFrom(file, *place);
    }
}

Result<QList<IndexedTranscript>> TranscriptSearchIndex::transcripts(const FileListing &fileURLs)
{
    if (VoidResult reconciled = reconcile(fileURLs); !reconciled)
        return std::unexpected(reconciled.error());
    const std::lock_guard lock(m_lock);
    return m_cachedEntries->values();
}

Result<QList<SearchCandidate>> TranscriptSearchIndex::candidates(const FileListing &fileURLs, QStringView query)
{
    // The runs name exactly the listed entries that have a document.
    if (VoidResult reconciled = reconcile(fileURLs); !reconciled)
        return std::unexpected(reconciled.error());
    const std::lock_guard lock(m_lock);
    return m_grams.candidates(query);
}

VoidResult TranscriptSearchIndex::reconcile(const FileListing &fileURLs)
{
    {
        const std::lock_guard lock(m_lock);
        if (m_cachedEntries && m_reconciled && !m_writeFailed)
            return {};
    }
    const std::lock_guard work(m_workLock);
    Entries entries;
    TranscriptGramIndex grams;
    QDateTime indexWrittenAt;
    bool owesWrite = false;
    bool hadCache = false;
    bool compared = false;
    {
        const std::lock_guard lock(m_lock);
        compared = m_cachedEntries && m_reconciled;
        if (!compared)
            m_replacing = true;
        if (!compared && m_cachedEntries) {
            // A copy of a cache that updates made, so that a listing that fails leaves it as it was.
            entries = *m_cachedEntries;
            grams = m_grams;
            indexWrittenAt = m_storedIndexWrittenAt;
            owesWrite = m_unwritten;
            hadCache = true;
        }
    }
    // Compared meanwhile, or compared before and only its write still owed.
    if (compared) {
        (void)writeOwed();
        return {};
    }
    m_comparing = true;
    const auto done = qScopeGuard([this] {
        m_comparing = false;
        const std::lock_guard lock(m_lock);
        m_replacing = false;
        // What the cache took while the work ran is in the cache already; without a cache it waits for one.
        if (m_cachedEntries)
            m_pendingChanges.clear();
    });
    if (!hadCache) {
        // Read without the state's lock: an index file of a large archive takes seconds to go through.
        StoredIndex stored = storedIndex();
        entries = std::move(stored.entries);
        grams = std::move(stored.grams);
        indexWrittenAt = stored.writtenAt;
        owesWrite = stored.owesWrite;
    }

    bool changed = owesWrite;
    const Result<QStringList> listed = fileURLs();
    if (!listed)
        return std::unexpected(listed.error());

    const QSet<QString> listedPaths(listed->begin(), listed->end());
    QSet<QString> read;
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
        if (known != entries.constEnd() && isCurrent(*known, **modified, indexWrittenAt))
            continue;
        // A file that cannot be decoded now keeps what was known of it, and is tried again once it changes.
        const Result<TranscriptDocument> transcript = readTranscriptDocument(path);
        if (!transcript)
            continue;
        // Its runs worked out from the document at hand; the entry keeps nothing of it but the file, which the
        // write of the index file reads again, so that a build holds one document at a time.
        IndexedTranscript entry = IndexedTranscript::readFromTranscriptFile(path, **modified);
        TranscriptSummary summary = TranscriptSummary::of(*transcript);
        grams.set(path, **modified, summary, searchGrams(IndexedTranscript::searchText(*transcript)));
        entry.setSummary(std::move(summary));
        entries.insert(path, std::move(entry));
        read.insert(path);
        changed = true;
    }
    const bool gramsChanged = reconcileGrams(entries, grams, read);

    {
        const std::lock_guard lock(m_lock);
        // Saves and removals made while the archive was compared came after what it read.
        for (const Change &change : std::as_const(m_pendingChanges))
            apply(change, entries, grams);
        changed |= !m_pendingChanges.isEmpty();
        m_pendingChanges.clear();
        m_cachedEntries = std::move(entries);
        m_grams = std::move(grams);
        m_storedIndexWrittenAt = indexWrittenAt;
        m_reconciled = true;
        m_replacing = false;
        if (changed)
            ++m_fileSetGeneration;
        m_unwritten = changed || gramsChanged;
        ++m_changeCount;
    }
    // An index that still matches every file stays as it is: rewriting it would cost as much as a build. A
    // failed write is no failure of the listing, whose answer is in memory.
    (void)writeOwed();
    return {};
}

VoidResult TranscriptSearchIndex::upsert(const TranscriptDocument &transcript, const QString &sourceURL)
{
    const Result<QDateTime> modified = fileModificationDate(sourceURL);
    if (!modified)
        return std::unexpected(modified.error());
    TranscriptSummary summary = TranscriptSummary::of(transcript);
    // The file holds the document just written: a copy of it in memory would double what a long transcript's
    // save holds, and counting and listing must never decode it again.
    IndexedTranscript entry = IndexedTranscript::readFromTranscriptFile(sourceURL, *modified);
    entry.setSummary(summary);
    const std::lock_guard lock(m_lock);
    // Where it is not known what the file was counted as, counting again costs little; nothing is decoded here.
    std::optional<TranscriptSummary> knownSummary;
    if (m_cachedEntries) {
        if (const auto known = m_cachedEntries->constFind(sourceURL); known != m_cachedEntries->constEnd())
            knownSummary = known->summaryIfKnown();
    }
    if (!knownSummary || knownSummary->origin != summary.origin
        || knownSummary->recordingFolderPath != summary.recordingFolderPath)
        ++m_fileSetGeneration;
    record(Change{.path = sourceURL, .entry = std::move(entry), .summary = std::move(summary)});
    return {};
}

std::optional<TranscriptDocument> TranscriptSearchIndex::heldTranscript(const QString &path)
{
    // Examined before the lock is taken: a file system call must not hold up the other searching threads.
    const Result<std::optional<QDateTime>> modified = existingFileModificationDate(path);
    if (!modified || !*modified)
        return std::nullopt;
    std::unique_lock lock(m_lock);
    if (!m_cachedEntries)
        return std::nullopt;
    const auto entry = m_cachedEntries->constFind(path);
    if (entry == m_cachedEntries->constEnd())
        return std::nullopt;
    // A document read from the file or saved in this run carries the file's own date, to the file system's
    // precision; one from the index file only its whole second, trusted as a listing trusts it.
    const bool current = entry->isFromIndexFile() ? isCurrent(*entry, **modified, m_storedIndexWrittenAt)
                                                  : entry->sourceModifiedAt == **modified;
    if (!current)
        return std::nullopt;
    // Decoded once the lock is let go: the entry's copy keeps what it needs.
    const IndexedTranscript held = *entry;
    lock.unlock();
    return held.heldTranscript();
}

VoidResult TranscriptSearchIndex::remove(const QString &sourceURL)
{
    {
        const std::lock_guard lock(m_lock);
        if (!m_cachedEntries || m_cachedEntries->contains(sourceURL))
            ++m_fileSetGeneration;
        record(Change{.path = sourceURL, .entry = std::nullopt, .summary = std::nullopt});
    }
    // Whole-archive work running now writes the file when it is done, this removal with it.
    std::unique_lock work(m_workLock, std::try_to_lock);
    if (!work.owns_lock())
        return {};
    loadCacheIfNeeded();
    return writeOwed();
}

quint64 TranscriptSearchIndex::fileSetGeneration()
{
    return m_fileSetGeneration.load();
}
