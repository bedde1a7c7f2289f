#include "services/TranscriptSearchIndex.h"

#include "models/DateForms.h"
#include "models/JsonReader.h"
#include "models/JsonStringMember.h"
#include "models/SearchText.h"
#include "models/TranscriptJsonText.h"
#include "platform/ApplicationSupport.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"
#include "platform/OpenedFile.h"
#include "platform/ProducedFileContents.h"
#include "services/SearchGrams.h"
#include "services/SearchIndexProgress.h"
#include "services/TranscriptArchive.h"
#include "services/TranscriptSearchIndexFile.h"

#include <QDir>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSet>
#include <QUrl>

#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <utility>

const QString TranscriptSearchIndex::fileName = QStringLiteral("TranscriptSearchIndex.json");
const QString TranscriptSearchIndex::gramsFileName = QStringLiteral("TranscriptSearchIndex.grams");
const QString TranscriptSearchIndex::changesFileName = QStringLiteral("TranscriptSearchIndex.changes.json");
const QString TranscriptSearchIndex::changesGramsFileName = QStringLiteral("TranscriptSearchIndex.changes.grams");

namespace {

// The changes' files are rewritten whole at each write, with all the changes since the index file was last
// written whole: beyond this share of that file, writing it anew costs less over the next runs.
constexpr qint64 changesShareDivisor = 8;

} // namespace


Result<TranscriptDocument> readTranscriptDocument(const QString &path)
{
    Result<QByteArray> contents = readFileContents(path, TranscriptArchive::largestTranscriptFileSize);
    if (!contents)
        return std::unexpected(contents.error());
    return TranscriptDocument::fromJsonText(std::move(*contents));
}

namespace {

// A transcript file's text, read as `readTranscriptDocument` reads it, but with the body left in the text to be
// decoded a piece at a time.
Result<TranscriptJsonText> readTranscriptJsonText(const QString &path)
{
    Result<QByteArray> contents = readFileContents(path, TranscriptArchive::largestTranscriptFileSize);
    if (!contents)
        return std::unexpected(contents.error());
    return TranscriptJsonText::read(std::move(*contents));
}

// `IndexedTranscript::searchText` of the document, lower-cased a piece at a time. Each piece starts or ends at
// a line break, which neither the case mapping nor the composition reaches across, so the pieces together are
// that text; a long transcript's body is never held whole, nor its search text.
void forEachSearchTextPiece(const TranscriptDocument &document, const std::function<std::optional<QString>()> &bodyPieces,
                            const std::function<void(QStringView lowered)> &take)
{
    take(searchLowercased(document.title + QLatin1Char('\n') + document.recordingFolderPath + QLatin1Char('\n')));
    for (std::optional<QString> piece = bodyPieces(); piece; piece = bodyPieces())
        take(searchLowercased(*piece));
    QStringList artifactTexts;
    artifactTexts.reserve(document.sourceArtifacts.size());
    for (const SourceArtifact &artifact : document.sourceArtifacts)
        artifactTexts.append(artifact.searchableText());
    take(searchLowercased(QLatin1Char('\n') + artifactTexts.join(QLatin1Char('\n'))));
}

std::vector<SearchGram> searchGramsOf(const TranscriptJsonText &text)
{
    SearchGramCollector grams;
    forEachSearchTextPiece(text.withoutBody(), text.bodyPieces(), [&grams](QStringView lowered) { grams.add(lowered); });
    return grams.grams();
}

// The entry as the index file holds it, its search text and its document's body written a piece at a time.
VoidResult writeEntryJson(const TranscriptJsonText &text, const QString &sourceURL, const QDateTime &sourceModifiedAt,
                          const ContentWriter &write)
{
    // As the JSON writer writes the entry: keys in order, strings escaped as it escapes them.
    VoidResult done = write("{\"normalizedSearchText\":\"");
    forEachSearchTextPiece(text.withoutBody(), text.bodyPieces(), [&](QStringView lowered) {
        if (!done)
            return;
        const QByteArray escaped = JsonStringMember::encode(lowered);
        done = write(QByteArrayView(escaped).sliced(1, escaped.size() - 2));
    });
    if (!done)
        return done;
    QByteArray between = "\",\"sourceModifiedAt\":";
    between += JsonStringMember::encode(toIso8601(sourceModifiedAt));
    between += ",\"sourceURL\":";
    between += JsonStringMember::encode(QUrl::fromLocalFile(sourceURL).toString(QUrl::FullyEncoded));
    between += ",\"transcript\":";
    if (done = write(between); !done)
        return done;
    if (done = text.withoutBody().writeJsonText(QJsonDocument::Compact, write, text.bodyPieces()); !done)
        return done;
    return write("}");
}

// A document's text as a JSON scanner takes it.
StoredTranscriptText paddedForScanning(QByteArray json)
{
    const qsizetype length = json.size();
    json.append(qsizetype(simdjson::SIMDJSON_PADDING), '\0');
    return StoredTranscriptText{.json = std::move(json), .length = length};
}

} // namespace

// What an entry keeps of its document: for an entry a build read or a save wrote, only the transcript file,
// until the index file holds it; or, for an entry reused from the index file, the place of its stored form in
// that file. The first use of a reused entry checks that it decodes; one that does not is
// read from its transcript file instead, as a build reads it, and kept as that file's compact JSON.
class IndexedTranscript::Content {
    // What a JSON scanner may read past the end of the text it is given.
    static constexpr qsizetype jsonPadding = qsizetype(simdjson::SIMDJSON_PADDING);

public:
    // Of a transcript file just read and decoded, or written, which is read again whenever it is used.
    explicit Content(QString transcriptFile)
        : m_state(State::inTranscriptFile)
        , m_transcriptFile(std::move(transcriptFile))
    {
    }

    Content(std::shared_ptr<const OpenedFile> file, JsonSpan entry, QString path)
        : m_state(State::unchecked)
        , m_storedAt(file->modifiedAt())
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
            return readIndexFileSearchText(*m_file, m_entry).value_or(QString());
        }
        const std::optional<TranscriptDocument> transcript = held();
        return transcript ? IndexedTranscript::searchText(*transcript) : QString();
    }
    std::optional<StoredTranscriptText> heldText()
    {
        std::optional<QByteArray> json;
        switch (m_state.load(std::memory_order_acquire)) {
        case State::stored:
            return storedTranscriptText();
        case State::compact:
            json = m_json;
            break;
        case State::inTranscriptFile:
            if (Result<QByteArray> contents =
                    readFileContents(m_transcriptFile, TranscriptArchive::largestTranscriptFileSize))
                json = std::move(*contents);
            break;
        case State::unchecked:
        case State::undecodable:
            break;
        }
        if (!json)
            return std::nullopt;
        return paddedForScanning(std::move(*json));
    }
    bool isDecodable()
    {
        check();
        return m_state.load(std::memory_order_acquire) != State::undecodable;
    }
    bool isFromIndexFile() const { return !m_path.isEmpty(); }
    const QDateTime &storedAt() const { return m_storedAt; }
    std::optional<JsonSpan> placeIn(const std::shared_ptr<const OpenedFile> &file)
    {
        const std::lock_guard lock(m_lock);
        if (!file || m_file != file)
            return std::nullopt;
        return m_entry;
    }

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
        // The first use of the entry may be letting go of the file meanwhile.
        const std::lock_guard lock(m_lock);
        const State state = m_state.load(std::memory_order_acquire);
        if (state != State::unchecked && state != State::stored)
            return std::nullopt;
        return readIndexFileEntryText(*m_file, m_entry);
    }
    // The document's text, for an entry that keeps it or its transcript file, with its body left to be read a
    // piece at a time.
    std::optional<TranscriptJsonText> jsonText()
    {
        check();
        const State state = m_state.load(std::memory_order_acquire);
        Result<TranscriptJsonText> text = state == State::compact ? TranscriptJsonText::read(m_json)
            : state == State::inTranscriptFile ? readTranscriptJsonText(m_transcriptFile)
                                               : Result<TranscriptJsonText>(std::unexpected(Error::cancelled()));
        return text ? std::optional(std::move(*text)) : std::nullopt;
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
    // The document's own text in the index file: found in the entry once, then read alone, without the entry's
    // search text, which is as long again.
    std::optional<StoredTranscriptText> storedTranscriptText()
    {
        std::optional<JsonSpan> place;
        {
            const std::lock_guard lock(m_lock);
            place = m_transcriptPlace;
        }
        if (!place) {
            const std::optional<QByteArray> entry = readIndexFileEntryText(*m_file, m_entry);
            const std::optional<JsonSpan> inEntry =
                entry ? JsonStringMember::locateValue(*entry, QLatin1StringView("transcript")) : std::nullopt;
            if (!inEntry)
                return std::nullopt;
            place = JsonSpan{m_entry.begin + inEntry->begin, m_entry.begin + inEntry->end};
            const std::lock_guard lock(m_lock);
            m_transcriptPlace = place;
        }
        std::optional<QByteArray> json = readIndexFileEntryText(*m_file, *place, jsonPadding);
        if (!json)
            return std::nullopt;
        return StoredTranscriptText{.json = std::move(*json), .length = place->size()};
    }

    std::optional<TranscriptDocument> held() const
    {
        switch (m_state.load(std::memory_order_acquire)) {
        case State::stored:
            return readIndexFileTranscript(*m_file, m_entry);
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
    // When the index file was written, for an entry stored there; kept once the file is let go.
    QDateTime m_storedAt;
    // The document's compact JSON, once the state is `compact`.
    QByteArray m_json;
    // The transcript file, while the state is `inTranscriptFile`.
    QString m_transcriptFile;
    // The index file and the entry's place in it, while the state is `unchecked` or `stored`.
    std::shared_ptr<const OpenedFile> m_file;
    JsonSpan m_entry;
    // Where the document's own text lies in the index file, once it has been looked for.
    std::optional<JsonSpan> m_transcriptPlace;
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

std::optional<StoredTranscriptText> IndexedTranscript::heldTranscriptText() const
{
    return m_content ? m_content->heldText() : std::nullopt;
}

bool IndexedTranscript::isFromIndexFile() const
{
    return m_content && m_content->isFromIndexFile();
}

QDateTime IndexedTranscript::storedAt() const
{
    return m_content ? m_content->storedAt() : QDateTime();
}

std::optional<JsonSpan> IndexedTranscript::placeIn(const std::shared_ptr<const OpenedFile> &file) const
{
    return m_content ? m_content->placeIn(file) : std::nullopt;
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
    QString text;
    forEachSearchTextPiece(
        transcript,
        [&transcript, given = false]() mutable -> std::optional<QString> {
            if (std::exchange(given, true))
                return std::nullopt;
            return transcript.body;
        },
        [&text](QStringView lowered) { text += lowered; });
    return text;
}

std::optional<ContentProducer> IndexedTranscript::storedJson() const
{
    if (!m_content)
        return std::nullopt;
    if (std::optional<QByteArray> stored = m_content->storedEntryJson())
        return [stored = std::move(*stored)](const ContentWriter &write) { return write(stored); };
    std::optional<TranscriptJsonText> text = m_content->jsonText();
    if (!text)
        return std::nullopt;
    return [text = std::move(*text), sourceURL = sourceURL, modified = sourceModifiedAt](const ContentWriter &write) {
        return writeEntryJson(text, sourceURL, modified, write);
    };
}

std::vector<SearchGram> IndexedTranscript::searchGrams() const
{
    if (m_content) {
        if (const std::optional<TranscriptJsonText> text = m_content->jsonText())
            return searchGramsOf(*text);
    }
    return ::searchGrams(normalizedSearchText());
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
    const QDir folder(*root);
    stored.grams = TranscriptGramIndex::read(folder.filePath(gramsFileName));
    Result<OpenedFile> opened = OpenedFile::open(folder.filePath(fileName));
    if (!opened)
        return stored;
    // Kept open for the entries, which read their documents from it when first used; what a later write puts
    // in its place does not change what they read.
    const auto file = std::make_shared<const OpenedFile>(std::move(*opened));
    std::optional<QList<IndexFileEntry>> entries = readIndexFileEntries(*file);
    if (!entries)
        return stored;

    stored.owesWrite = false;
    stored.whole.file = file;
    stored.whole.entryBytes.reserve(entries->size());
    // The store writes a document to its entry's file: an entry that names another file than the one it is
    // stored under (an index file edited by someone) would have it write over that file.
    const auto take = [&stored](IndexFileEntry &entry, const std::shared_ptr<const OpenedFile> &from) {
        if (entry.sourceURL != entry.key) {
            stored.owesWrite = true;
            return;
        }
        stored.entries.insert(entry.key, IndexedTranscript::fromIndexFile(std::move(entry.sourceURL),
                                                                         std::move(entry.sourceModifiedAt), from,
                                                                         entry.place, entry.key));
    };
    for (IndexFileEntry &entry : *entries) {
        stored.whole.entryBytes.insert(entry.key, entry.place.size());
        take(entry, file);
    }

    // Changes older than the whole file were written before it, which holds them already (a run stopped between
    // the two writes leaves them behind).
    Result<OpenedFile> openedChanges = OpenedFile::open(folder.filePath(changesFileName));
    if (!openedChanges || openedChanges->modifiedAt() < file->modifiedAt())
        return stored;
    const auto changes = std::make_shared<const OpenedFile>(std::move(*openedChanges));
    QStringList withdrawn;
    std::optional<QList<IndexFileEntry>> changed = readIndexChangesFileEntries(*changes, withdrawn);
    if (!changed) {
        // The whole file is older than what the archive was at the last write.
        stored.owesWrite = true;
        return stored;
    }
    for (IndexFileEntry &entry : *changed)
        take(entry, changes);
    for (const QString &path : std::as_const(withdrawn))
        stored.entries.remove(path);
    const QString changesGrams = folder.filePath(changesGramsFileName);
    const Result<QDateTime> changesGramsWrittenAt = fileModificationDate(changesGrams);
    const Result<QDateTime> gramsWrittenAt = fileModificationDate(folder.filePath(gramsFileName));
    if (changesGramsWrittenAt && gramsWrittenAt && *changesGramsWrittenAt >= *gramsWrittenAt)
        stored.grams.absorb(TranscriptGramIndex::read(changesGrams));
    return stored;
}

Result<TranscriptSearchIndex::Written> TranscriptSearchIndex::writeWhole(const Entries &entries,
                                                                     const TranscriptGramIndex &grams) const
{
    const Result<QString> root = storageDirectory();
    if (!root)
        return std::unexpected(root.error());
    const QDir folder(*root);
    QStringList paths = entries.keys();
    std::ranges::sort(paths);
    Written written{.places = {}, .file = nullptr, .whole = true};
    written.places.reserve(paths.size());
    // Written piece by piece, as the JSON writer would write the whole object, with one entry in memory at a
    // time; an entry that was never decoded is copied as stored instead of being decoded to be encoded again.
    const auto produce = [&](const ContentWriter &write) -> VoidResult {
        qint64 offset = 0;
        const auto put = [&](QByteArrayView piece) {
            offset += piece.size();
            return write(piece);
        };
        VoidResult done = put("{");
        for (const QString &path : std::as_const(paths)) {
            if (!done)
                return done;
            const std::optional<ContentProducer> entry = entries.value(path).storedJson();
            if (!entry)
                continue;
            done = put((written.places.isEmpty() ? QByteArray() : QByteArray(",")) + JsonStringMember::encode(path) + ':');
            const qint64 begin = offset;
            if (done)
                done = (*entry)(put);
            written.places.insert(path, JsonSpan{.begin = begin, .end = offset});
        }
        return done ? put("}") : done;
    };
    if (VoidResult done = writeFileAtomically(folder.filePath(fileName), produce); !done)
        return std::unexpected(done.error());
    if (VoidResult done = grams.write(folder.filePath(gramsFileName)); !done)
        return std::unexpected(done.error());
    // What the changes said is in the whole file now; left behind, they are older than it and read as nothing.
    QFile::remove(folder.filePath(changesFileName));
    QFile::remove(folder.filePath(changesGramsFileName));
    if (Result<OpenedFile> opened = OpenedFile::open(folder.filePath(fileName)))
        written.file = std::make_shared<const OpenedFile>(std::move(*opened));
    return written;
}

Result<std::optional<TranscriptSearchIndex::Written>> TranscriptSearchIndex::writeChanges(
    const Entries &entries, const TranscriptGramIndex &grams, const WholeFile &whole) const
{
    if (!whole.file || grams.outsideWholeCount() * changesShareDivisor > grams.liveCount())
        return std::nullopt;
    const Result<QString> root = storageDirectory();
    if (!root)
        return std::unexpected(root.error());
    const QDir folder(*root);
    // What the whole file holds that no longer counts: entries gone from the archive or changed since.
    qint64 outdatedBytes = 0;
    QStringList paths;
    for (auto stored = whole.entryBytes.cbegin(); stored != whole.entryBytes.cend(); ++stored) {
        const auto entry = entries.constFind(stored.key());
        if (entry == entries.constEnd() || !entry->placeIn(whole.file)) {
            outdatedBytes += *stored;
            paths.append(stored.key());
        }
    }
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
        if (!whole.entryBytes.contains(entry.key()))
            paths.append(entry.key());
    }
    std::ranges::sort(paths);
    const qint64 budget = whole.file->size() / changesShareDivisor - outdatedBytes;
    if (budget <= 0)
        return std::nullopt;

    Written written{.places = {}, .file = nullptr, .whole = false};
    bool overBudget = false;
    const auto produce = [&](const ContentWriter &write) -> VoidResult {
        qint64 offset = 0;
        const auto put = [&](QByteArrayView piece) -> VoidResult {
            offset += piece.size();
            if (offset > budget) {
                overBudget = true;
                return std::unexpected(Error::cancelled());
            }
            return write(piece);
        };
        VoidResult done = put("{");
        bool first = true;
        for (const QString &path : std::as_const(paths)) {
            if (!done)
                return done;
            const auto entry = entries.constFind(path);
            // A path the whole file holds, whose transcript is gone or no longer decodes.
            const std::optional<ContentProducer> json =
                entry == entries.constEnd() ? std::nullopt : entry->storedJson();
            if (!json && !whole.entryBytes.contains(path))
                continue;
            done = put((first ? QByteArray() : QByteArray(",")) + JsonStringMember::encode(path) + ':');
            first = false;
            if (!done)
                return done;
            if (!json) {
                done = put("null");
                continue;
            }
            const qint64 begin = offset;
            done = (*json)(put);
            written.places.insert(path, JsonSpan{.begin = begin, .end = offset});
        }
        return done ? put("}") : done;
    };
    if (VoidResult done = writeFileAtomically(folder.filePath(changesFileName), produce); !done) {
        if (overBudget)
            return std::nullopt;
        return std::unexpected(done.error());
    }
    if (VoidResult done = grams.write(folder.filePath(changesGramsFileName), TranscriptGramIndex::Scope::outsideWhole);
        !done)
        return std::unexpected(done.error());
    if (Result<OpenedFile> opened = OpenedFile::open(folder.filePath(changesFileName)))
        written.file = std::make_shared<const OpenedFile>(std::move(*opened));
    return std::optional(std::move(written));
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
    m_owesWholeWrite = stored.owesWrite;
    m_pendingChanges.clear();
    m_cachedEntries = std::move(stored.entries);
    m_grams = std::move(stored.grams);
    m_whole = std::move(stored.whole);
}

// Dates are compared at whole seconds, as the index file stores them. A file written again within the second
// in which the index file was written keeps its entry's date with other content, so an entry is trusted only
// for a file last changed in an earlier second than the index file (or the changes' file) it was read from; one
// changed in that second or later (or any file, when there was no index file) is read again.
bool TranscriptSearchIndex::isCurrent(const IndexedTranscript &entry, const QDateTime &modified)
{
    const QDateTime second = toWholeSecond(modified);
    const QDateTime storedAt = entry.storedAt();
    return toWholeSecond(entry.sourceModifiedAt) == second && storedAt.isValid() && second < toWholeSecond(storedAt);
}

// A document read from the file or saved in this run carries the file's own date, to the file system's precision;
// one from the index file only its whole second.
bool TranscriptSearchIndex::describesFileAt(const IndexedTranscript &entry, const QDateTime &modified)
{
    return entry.isFromIndexFile() ? isCurrent(entry, modified) : entry.sourceModifiedAt == modified;
}

bool TranscriptSearchIndex::reconcileGrams(Entries &entries, TranscriptGramIndex &grams, const QSet<QString> &read)
{
    // Files gone are written as such with the entries; the runs of the changed ones go into the write.
    grams.keepOnly(QSet<QString>(entries.keyBegin(), entries.keyEnd()));
    bool changed = false;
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
        grams.set(entry.key(), entry->sourceModifiedAt, *summary, entry->searchGrams());
        entry->setSummary(std::move(*summary));
        changed = true;
    }
    return changed;
}

VoidResult TranscriptSearchIndex::writeOwed()
{
    Entries entries;
    TranscriptGramIndex grams;
    WholeFile whole;
    quint64 changeCount = 0;
    bool owesWhole = false;
    {
        const std::lock_guard lock(m_lock);
        if (!m_cachedEntries || (!m_unwritten && !m_writeFailed))
            return {};
        entries = *m_cachedEntries;
        grams = m_grams;
        whole = m_whole;
        owesWhole = m_owesWholeWrite;
        changeCount = m_changeCount;
        m_unwritten = false;
    }
    // The files saved since the runs were last worked out, whose documents the copy holds.
    for (const QString &path : grams.pendingPaths()) {
        const auto entry = entries.constFind(path);
        const std::optional<TranscriptSummary> summary =
            entry == entries.constEnd() ? std::nullopt : entry->summary();
        if (summary)
            grams.set(path, entry->sourceModifiedAt, *summary, entry->searchGrams());
        else
            grams.remove(path);
    }
    Result<std::optional<Written>> changes =
        owesWhole ? Result<std::optional<Written>>(std::nullopt) : writeChanges(entries, grams, whole);
    Result<Written> written = !changes ? Result<Written>(std::unexpected(changes.error()))
        : *changes                     ? Result<Written>(std::move(**changes))
                                       : writeWhole(entries, grams);
    const std::lock_guard lock(m_lock);
    m_writeFailed = !written;
    if (!written) {
        m_unwritten = true;
        return std::unexpected(written.error());
    }
    if (written->whole) {
        grams.markWrittenWhole();
        m_owesWholeWrite = false;
        m_whole.file = written->file;
        m_whole.entryBytes.clear();
        m_whole.entryBytes.reserve(written->places.size());
        for (auto place = written->places.cbegin(); place != written->places.cend(); ++place)
            m_whole.entryBytes.insert(place.key(), place->size());
    }
    // The runs worked out for the write stand for the cache unless it changed meanwhile; else they are worked
    // out again at the next write.
    if (m_changeCount == changeCount)
        m_grams = std::move(grams);
    // Each entry written now reads its document from the new file, so that what it held in memory goes.
    if (written->file && m_cachedEntries)
        moveEntriesToWrittenFile(*m_cachedEntries, entries, written->places, written->file);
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
    std::optional<StoredIndex> stored;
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
            owesWrite = m_unwritten;
            hadCache = true;
        }
    }
    // Compared meanwhile, or compared before and only its write still owed.
    if (compared) {
        (void)writeOwed();
        return {};
    }
    m_comparedCount = 0;
    m_listedCount = 0;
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
        stored = storedIndex();
        entries = std::move(stored->entries);
        grams = std::move(stored->grams);
        owesWrite = stored->owesWrite;
    }

    bool changed = owesWrite;
    const Result<QStringList> listed = fileURLs();
    if (!listed)
        return std::unexpected(listed.error());

    m_listedCount = listed->size();
    const QSet<QString> listedPaths(listed->begin(), listed->end());
    QSet<QString> read;
    changed |= entries.removeIf([&](const Entries::iterator &entry) { return !listedPaths.contains(entry.key()); }) > 0;

    for (qsizetype position = 0; position < listed->size(); ++position) {
        m_comparedCount.store(position, std::memory_order_relaxed);
        const QString &path = listed->at(position);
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
        const Result<TranscriptJsonText> text = readTranscriptJsonText(path);
        if (!text)
            continue;
        // Its runs worked out from the document at hand; the entry keeps nothing of it but the file, which the
        // write of the index file reads again, so that a build holds one document at a time, and of a long one
        // its file's text and a piece of its body.
        IndexedTranscript entry = IndexedTranscript::readFromTranscriptFile(path, **modified);
        TranscriptSummary summary = TranscriptSummary::of(text->withoutBody());
        grams.set(path, **modified, summary, searchGramsOf(*text));
        entry.setSummary(std::move(summary));
        entries.insert(path, std::move(entry));
        read.insert(path);
        changed = true;
    }
    m_comparedCount.store(listed->size(), std::memory_order_relaxed);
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
        if (stored) {
            m_whole = std::move(stored->whole);
            m_owesWholeWrite = stored->owesWrite;
        }
        m_reconciled = true;
        m_replacing = false;
        if (changed)
            ++m_fileSetGeneration;
        m_unwritten = changed || gramsChanged;
        ++m_changeCount;
    }
    // An index that still matches every file stays as it is, and one that changed little takes its changes in
    // the changes' files: rewriting it would cost as much as a build. A failed write is no failure of the
    // listing, whose answer is in memory.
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

std::optional<IndexedTranscript> TranscriptSearchIndex::currentEntry(const QString &path)
{
    // Examined before the lock is taken: a file system call must not hold up the other searching threads.
    const Result<std::optional<QDateTime>> modified = existingFileModificationDate(path);
    if (!modified || !*modified)
        return std::nullopt;
    const std::lock_guard lock(m_lock);
    if (!m_cachedEntries)
        return std::nullopt;
    const auto entry = m_cachedEntries->constFind(path);
    if (entry == m_cachedEntries->constEnd())
        return std::nullopt;
    if (!describesFileAt(*entry, **modified))
        return std::nullopt;
    // Its document is read once the lock is let go: the copy keeps what it needs.
    return *entry;
}

std::optional<TranscriptDocument> TranscriptSearchIndex::heldTranscript(const QString &path)
{
    const std::optional<IndexedTranscript> entry = currentEntry(path);
    return entry ? entry->heldTranscript() : std::nullopt;
}

std::optional<StoredTranscriptText> TranscriptSearchIndex::heldTranscriptText(const QString &path)
{
    const std::optional<IndexedTranscript> entry = currentEntry(path);
    return entry ? entry->heldTranscriptText() : std::nullopt;
}

std::optional<StoredTranscriptText> TranscriptSearchIndex::currentTranscriptFileText(const QString &path)
{
    if (!currentEntry(path))
        return std::nullopt;
    Result<QByteArray> contents = readFileContents(path, TranscriptArchive::largestTranscriptFileSize);
    return contents ? std::optional(paddedForScanning(std::move(*contents))) : std::nullopt;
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

std::optional<TranscriptSearchIndex::ComparingProgress> TranscriptSearchIndex::comparingProgress() const
{
    if (!m_comparing.load())
        return std::nullopt;
    return ComparingProgress{m_comparedCount.load(std::memory_order_relaxed), m_listedCount.load(std::memory_order_relaxed)};
}

quint64 TranscriptSearchIndex::fileSetGeneration()
{
    return m_fileSetGeneration.load();
}
