#pragma once

#include "models/Error.h"
#include "models/JsonSpan.h"
#include "models/TranscriptDocument.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class OpenedFile;

// One transcript file as the search index knows it: the document decoded from it and its lower-cased search
// text, valid while the file's modification date is the one recorded.
//
// An entry reused from the index file holds only its place in that file, which is kept open, and reads and
// decodes its document and search text on first use, so that a run that only compares the index with the
// archive never decodes a document, nor keeps the file's text. Copies share what is decoded, and the first use
// from any thread decodes it once.
class IndexedTranscript {
public:
    QString sourceURL;
    // The distant past when the file system reports no date.
    QDateTime sourceModifiedAt;

    IndexedTranscript() = default;
    // The search text is worked out when it is first asked for: a transcript being edited is saved, and so
    // entered here, at every keystroke, and searched far more rarely.
    IndexedTranscript(QString sourceURL, QDateTime sourceModifiedAt, TranscriptDocument transcript);

    const TranscriptDocument &transcript() const;
    const QString &normalizedSearchText() const;
    // False only for a reused entry whose stored document does not decode and whose file, read in its place,
    // does not decode either; its document and search text are then empty, and the index file drops it.
    bool isDecodable() const;

    // The title, the recording folder, the body and the supporting files' searchable texts, one per line,
    // in archive search's lower-cased and composed form; nothing else is folded.
    static QString searchText(const TranscriptDocument &transcript);

    // "sourceURL" is stored as a file URL; the date to the whole second.
    QJsonObject toJson() const;
    // The entry that lies at `entry` in the index file `file`, stored there for the transcript file `path`, whose
    // file URL and date have been read from it. A document that turns out not to decode when it is first used
    // is read from `path` instead.
    static IndexedTranscript fromIndexFile(QString sourceURL, QDateTime sourceModifiedAt,
                                           std::shared_ptr<const OpenedFile> file, JsonSpan entry, QString path);
    // The entry's compact JSON as the index file holds it: the stored text itself while it is not decoded.
    // Empty for an entry that is not decodable.
    QByteArray storedJson() const;

    bool operator==(const IndexedTranscript &other) const;

private:
    class Content;
    std::shared_ptr<Content> m_content;
};

// The decoded transcripts of the archive, kept in memory for the life of the process and in
// "TranscriptSearchIndex.json" between runs, so that search and counts need not decode every transcript file
// on each use, and a restart reads again only the files whose date changed.
//
// One index is shared by every copy of the transcript store and may be used from any thread: each operation
// holds the lock for its whole run, the listing callback and the file I/O included. No operation calls
// another, and nothing else is locked while the lock is held.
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
    // Replaces the entry of a file just written. The index file is written by the next removal or run.
    VoidResult upsert(const TranscriptDocument &transcript, const QString &sourceURL);
    // Drops the entry of a file just removed, if any, and writes the index file.
    VoidResult remove(const QString &sourceURL);
    // Changes whenever a file comes or goes, or a file's document changes what it is counted as (its origin,
    // its recording folder); the same number means the saved transcripts count as they did. Answers at once,
    // also while another thread holds the index.
    quint64 fileSetGeneration();

    static const QString fileName;

private:
    using Entries = QHash<QString, IndexedTranscript>;

    // What the index file holds.
    struct StoredIndex {
        Entries entries;
        // When the file was written, as its date says.
        QDateTime writtenAt;
        // Whether entries were left out: an entry stands only for the file it is stored under.
        bool leftOut = false;
    };

    Result<QString> storageDirectory() const;
    // None when the index file is missing, unreadable or undecodable, which counts as an empty index.
    std::optional<StoredIndex> storedIndex() const;
    VoidResult writeEntries(const Entries &entries) const;
    // Writes the cache, and notes whether the write is still owed. Call with the lock held.
    VoidResult writeCache();
    // The index file's entries; notes when it was written and whether it holds all they say. Call with the
    // lock held.
    Entries loadStoredIndex();
    // The cache, read from the index file when the run has none yet. Call with the lock held.
    Entries &cachedEntries();
    // Whether a stored entry still stands for the file, dated as given, without reading the file. Call with the
    // lock held.
    bool isCurrent(const IndexedTranscript &entry, const QDateTime &modified) const;

    const std::optional<QString> m_storageDirectoryOverride;
    std::mutex m_lock;
    std::optional<Entries> m_cachedEntries;
    // When the index file the cache was read from was written; invalid when there was none.
    QDateTime m_storedIndexWrittenAt;
    // Whether the cache has been compared with the archive's files in this run. An update that comes first
    // fills the cache from the index file alone, and the next listing still has to compare it.
    bool m_reconciled = false;
    // Whether the cache holds changes that the index file lacks.
    bool m_unwritten = false;
    // Whether the last write of the index file failed; the next listing tries again.
    bool m_writeFailed = false;
    // Read without the lock: the window asks for it after every save, and a build holds the lock for as long
    // as it decodes the archive.
    std::atomic<quint64> m_fileSetGeneration = 0;
};

// A transcript file's document, exactly as stored (no version is raised here); the file's read error or the
// decoding error when it cannot be read.
Result<TranscriptDocument> readTranscriptDocument(const QString &path);
