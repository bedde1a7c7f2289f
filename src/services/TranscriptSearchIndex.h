#pragma once

#include "models/Error.h"
#include "models/JsonSpan.h"
#include "models/TranscriptDocument.h"
#include "models/TranscriptSummary.h"
#include "platform/ContentProducer.h"
#include "services/SearchGrams.h"
#include "services/TranscriptGramIndex.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class OpenedFile;
struct SearchIndexProgress;

// A held document's JSON object as stored, in its transcript file or in the index file, for reading parts of it
// without decoding it whole: `json` is `length` bytes of text followed by the zero padding that a JSON scanner may
// read past its end.
struct StoredTranscriptText {
    QByteArray json;
    qsizetype length = 0;
};

// One transcript file as the search index knows it: its document and its lower-cased search text, valid while
// the file's modification date is the one recorded.
//
// An entry holds its text once and compactly: one saved in this run keeps its document as compact UTF-8 JSON, one
// read by a build only its transcript file until the index file is written, and one in the index file (reused, or
// written since) only its place in that file, which is kept open. Each use decodes the
// document from there, and the search text is worked out or read back when it is asked for, so that ten
// thousand transcripts take less memory than their files. Copies share what is kept; any thread may use them.
class IndexedTranscript {
public:
    QString sourceURL;
    // The distant past when the file system reports no date.
    QDateTime sourceModifiedAt;

    IndexedTranscript() = default;

    // Decoded anew at each call; an empty document for an entry that is not decodable.
    TranscriptDocument transcript() const;
    // The document when the entry knows it decodes, without reading its transcript file; none for a reused entry
    // not used yet, or one that is not decodable.
    std::optional<TranscriptDocument> heldTranscript() const;
    // The same document's text as stored, for an entry that knows it decodes; nothing is decoded.
    std::optional<StoredTranscriptText> heldTranscriptText() const;
    // Whether the entry was stored in the index file, and so knows its file's date only to the whole second,
    // rather than read from its transcript file or saved in this run.
    bool isFromIndexFile() const;
    // When the index file the entry reads its document from was written; invalid for one that reads no such file.
    QDateTime storedAt() const;
    // Where the entry's stored form lies in `file`, when it reads it from there.
    std::optional<JsonSpan> placeIn(const std::shared_ptr<const OpenedFile> &file) const;
    // What listings, counts and search order need, without decoding the document when the index knew it;
    // none for an entry that is not decodable.
    std::optional<TranscriptSummary> summary() const;
    // The same, but none where it would have to decode the document.
    std::optional<TranscriptSummary> summaryIfKnown() const;
    void setSummary(TranscriptSummary summary) { m_summary = std::move(summary); }
    // Worked out from the document, or read back from the index file, at each call.
    QString normalizedSearchText() const;
    // False only for a reused entry whose stored document does not decode and whose file, read in its place,
    // does not decode either; its document and search text are then empty, and the index file drops it.
    bool isDecodable() const;

    // The title, the recording folder, the body and the supporting files' searchable texts, one per line,
    // in archive search's lower-cased and composed form; nothing else is folded.
    static QString searchText(const TranscriptDocument &transcript);

    // The entry that lies at `entry` in the index file `file`, stored there for the transcript file `path`, whose
    // file URL and date have been read from it. A document that turns out not to decode when it is first used
    // is read from `path` instead.
    static IndexedTranscript fromIndexFile(QString sourceURL, QDateTime sourceModifiedAt,
                                           std::shared_ptr<const OpenedFile> file, JsonSpan entry, QString path);
    // The entry of a transcript file just read and decoded, or written, that keeps nothing of its document but the
    // file, read again whenever the document is used, until a write of the index file holds it.
    static IndexedTranscript readFromTranscriptFile(QString sourceURL, QDateTime sourceModifiedAt);
    // Whether both are the same entry, not only equal ones.
    bool sharesContentWith(const IndexedTranscript &other) const;
    // The same entry, reading its document from `entry` in the index file `file`, which a write has just put there.
    IndexedTranscript readFrom(std::shared_ptr<const OpenedFile> file, JsonSpan entry) const;

    // The entry's compact JSON as the index file holds it ("sourceURL" as a file URL, the date to the whole
    // second), written a piece at a time: the stored text itself for a reused entry. None for an entry that is not
    // decodable.
    std::optional<ContentProducer> storedJson() const;
    // The runs of characters of its search text, worked out a piece of the text at a time where the entry reads
    // its document from a transcript file or keeps it compact.
    std::vector<SearchGram> searchGrams() const;

    bool operator==(const IndexedTranscript &other) const;

private:
    class Content;
    std::shared_ptr<Content> m_content;
    std::optional<TranscriptSummary> m_summary;
};

// The decoded transcripts of the archive, kept in memory for the life of the process and in
// "TranscriptSearchIndex.json" between runs, so that search and counts need not decode every transcript file
// on each use, and a restart reads again only the files whose date changed.
//
// One index is shared by every copy of the transcript store and may be used from any thread. Whole-archive work
// (the first listing's comparison with the archive, reading the index file, writing it) runs one at a time and
// holds the state's lock only to take a copy and to swap in its finished result; updates made meanwhile are
// applied to that result before it is swapped in. So a save, a removal or a look at a held document never waits
// for a build, however many transcripts the build reads.
class TranscriptSearchIndex {
public:
    // Returns the paths of the transcript files now in the archive.
    using FileListing = std::function<Result<QStringList>()>;

    // Without a folder the index lives in the Application Support folder; tests pass their own. Reads nothing.
    explicit TranscriptSearchIndex(std::optional<QString> storageDirectory = std::nullopt);

    TranscriptSearchIndex(const TranscriptSearchIndex &) = delete;
    TranscriptSearchIndex &operator=(const TranscriptSearchIndex &) = delete;

    // The entries of the listed files, in no particular order. The first call of a run compares the stored
    // index with the listing, decodes the files that are new or changed (a file that cannot be read or
    // decoded keeps its older entry, or gets none) and writes the index file when that changed anything;
    // later calls answer from memory. The index file is only a cache: when it cannot be written the answer
    // comes from memory all the same, and the next call tries the write again.
    Result<QList<IndexedTranscript>> transcripts(const FileListing &fileURLs);
    // Replaces the entry of a file just written with `transcript`, which the entry reads from the file again
    // whenever it is used. The index file is written by the next removal or run.
    VoidResult upsert(const TranscriptDocument &transcript, const QString &sourceURL);
    // Drops the entry of a file just removed, if any, and writes the index file; while a build runs, the build
    // writes it once it is done.
    VoidResult remove(const QString &sourceURL);
    // Changes whenever a file comes or goes, or a file's document changes what it is counted as (its origin,
    // its recording folder); the same number means the saved transcripts count as they did.
    quint64 fileSetGeneration();
    // The transcript files whose text may hold the normalised query (all of them that do, and for a query of
    // three characters or fewer hardly any more; every one for an empty query), newest first and one per
    // recording folder, as archive search lists its hits. Lists the archive as `transcripts` does, and fails
    // as it does; no document is decoded or copied.
    Result<QList<SearchCandidate>> candidates(const FileListing &fileURLs, QStringView query);
    // The document the index holds decoded for a transcript file, while the file is dated as it was when the
    // document was taken from it (as a listing trusts a stored entry, for one from the index file); none
    // otherwise. Decodes nothing and lists nothing: what the index does not hold, the caller reads from the file.
    std::optional<TranscriptDocument> heldTranscript(const QString &path);
    // The same document's text as stored, without decoding it.
    std::optional<StoredTranscriptText> heldTranscriptText(const QString &path);
    // The transcript file's own text, read without decoding it, while the index has an entry that stands for the
    // file as it is dated now (the file decoded when the index took it, and reads as it did); none otherwise. A
    // later run's entries from the index file hold no document until something decodes them.
    std::optional<StoredTranscriptText> currentTranscriptFileText(const QString &path);
    // Whether the entry still stands for its file, dated as given: to the file system's precision for one read from
    // the file or saved in this run, and as a listing trusts it for one from the index file, which keeps only
    // the whole second.
    static bool describesFileAt(const IndexedTranscript &entry, const QDateTime &modified);

    // Whether a listing is comparing the index with the archive now. Read without the lock, so that the window's
    // thread can tell, while a first build reads every transcript, that asking would wait for it.
    bool isComparing() const { return m_comparing.load(); }
    // How far that comparison has come. Read without the lock, as `isComparing`.
    using ComparingProgress = SearchIndexProgress;
    std::optional<ComparingProgress> comparingProgress() const;

    static const QString fileName;
    // The runs of characters of each transcript, beside the index file.
    static const QString gramsFileName;
    // What changed since the two were last written whole, beside them: a run that changed a few transcripts
    // writes those, not the whole archive's text again.
    static const QString changesFileName;
    static const QString changesGramsFileName;

private:
    using Entries = QHash<QString, IndexedTranscript>;

    struct WholeFile {
        std::shared_ptr<const OpenedFile> file;
        QHash<QString, qint64> entryBytes;
    };
    // What the index file holds.
    struct StoredIndex {
        Entries entries;
        TranscriptGramIndex grams;
        // The index file as last written whole, and what each of its entries takes there; none when there was
        // none to read.
        WholeFile whole;
        // Whether the file was missing or damaged, or entries were left out: an entry stands only for the file
        // it is stored under.
        bool owesWrite = false;
    };
    // An update that whole-archive work, running or still to come, has to apply to what it makes.
    struct Change {
        QString path;
        // None for a removal.
        std::optional<IndexedTranscript> entry;
        std::optional<TranscriptSummary> summary;
    };

    // Where each entry went in the index file written, by transcript file.
    using WrittenPlaces = QHash<QString, JsonSpan>;

    Result<QString> storageDirectory() const;
    // The entry of a transcript file while the file is dated as it was when the entry was taken from it.
    std::optional<IndexedTranscript> currentEntry(const QString &path);
    // An empty index when the index file is missing, unreadable or undecodable.
    StoredIndex storedIndex() const;
    // Where a write put the entries, and the file it wrote, opened again; whether it was written whole.
    struct Written {
        WrittenPlaces places;
        std::shared_ptr<const OpenedFile> file;
        bool whole = false;
    };
    // The entries the whole file does not hold as they are, and the paths it holds that are gone, into the changes'
    // files; none when those would come to more than a share of the whole file, which is then better written anew.
    Result<std::optional<Written>> writeChanges(const Entries &entries, const TranscriptGramIndex &grams,
                                                const WholeFile &whole) const;
    Result<Written> writeWhole(const Entries &entries, const TranscriptGramIndex &grams) const;
    // Points the cache's entries that are still those written at their places in the file just written.
    static void moveEntriesToWrittenFile(Entries &cache, const Entries &written, const WrittenPlaces &places,
                                         const std::shared_ptr<const OpenedFile> &file);
    static void apply(const Change &change, Entries &entries, TranscriptGramIndex &grams);
    // Applies an update to the cache, and keeps it for the whole-archive work that will replace the cache. Call
    // with the state's lock held.
    void record(Change change);
    // Whether a stored entry still stands for the file, dated as given, without reading the file.
    static bool isCurrent(const IndexedTranscript &entry, const QDateTime &modified);
    // Gives every entry its summary and brings the runs of characters in line with the entries: those read
    // in this listing (`read`) have theirs already, the others take the stored runs where those still stand
    // for them, else their documents'; an entry without a document has none. Whether the stored runs changed.
    static bool reconcileGrams(Entries &entries, TranscriptGramIndex &grams, const QSet<QString> &read);
    // The cache, compared with the archive's files by the first call of a run (see `transcripts`); afterwards
    // a failed write of the index file is tried again. Runs as whole-archive work.
    VoidResult reconcile(const FileListing &fileURLs);
    // The cache, read from the index file when the run has none yet. Call with the work lock held.
    void loadCacheIfNeeded();
    // Writes the index file from a copy of the cache while the cache holds what the file lacks. Call with the
    // work lock held.
    VoidResult writeOwed();

    const std::optional<QString> m_storageDirectoryOverride;
    // Held by whole-archive work for its whole run; never taken while the state's lock is held.
    std::mutex m_workLock;
    // Guards the state below, and is held only to read it, to apply an update and to swap in finished work.
    std::mutex m_lock;
    std::optional<Entries> m_cachedEntries;
    TranscriptGramIndex m_grams;
    // The index file as last read or written whole, which the changes' files amend.
    WholeFile m_whole;
    // Whether the index file read was damaged or left entries out, so that only writing it whole mends it.
    bool m_owesWholeWrite = false;
    // Whether the cache has been compared with the archive's files in this run. An update that comes first
    // fills the cache from the index file alone, and the next listing still has to compare it.
    bool m_reconciled = false;
    // Whether the cache holds changes that the index file lacks.
    bool m_unwritten = false;
    // Whether the last write of the index file failed; the next listing tries again.
    bool m_writeFailed = false;
    // Whether whole-archive work has taken a copy of the cache that it will replace.
    bool m_replacing = false;
    // The updates that the cache's replacement still has to take: made while whole-archive work was running,
    // or while there was no cache yet.
    QList<Change> m_pendingChanges;
    // Counts the updates, so that a write can tell whether the cache changed while it wrote.
    quint64 m_changeCount = 0;
    // Read without the lock: the window's thread asks for it after saves, and must not wait for a listing that
    // is building the index.
    std::atomic<quint64> m_fileSetGeneration = 0;
    std::atomic<bool> m_comparing = false;
    std::atomic<qsizetype> m_comparedCount = 0;
    std::atomic<qsizetype> m_listedCount = 0;
};

// A transcript file's document, exactly as stored (no version is raised here); the file's read error or the
// decoding error when it cannot be read, also for anything but a regular file and a file larger than any
// transcript.
Result<TranscriptDocument> readTranscriptDocument(const QString &path);
