#pragma once

#include "models/Error.h"
#include "models/TranscriptSummary.h"
#include "services/SearchGrams.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

// A transcript file that archive search reads for its hits, with what its person filter needs.
struct SearchCandidate {
    QString path;
    QList<QUuid> linkedPersonIDs;

    bool operator==(const SearchCandidate &) const = default;
};

// Which transcripts can hold a query, without their text: for each indexed transcript file its summary and the
// runs of characters of its search text (SearchGrams.h), inverted so that a search looks up the few lists of its
// query's runs instead of reading the archive. The search index keeps it beside its own file and holds it in
// memory for the run; it is only ever a narrowing: what it names is read again before it is shown.
//
// Not guarded: the search index calls it under its own lock.
class TranscriptGramIndex {
public:
    // The stored form's version; a file of another version is rebuilt.
    static constexpr quint32 version = 2;

    // Its runs are held in memory whole, as the file holds them: an archive whose file were larger could not be
    // searched on most machines, so a file larger than this is taken for damaged, unread.
    static constexpr qint64 largestFileSize = qint64(2) * 1024 * 1024 * 1024;

    // Empty when the file is missing, damaged or of another version: the search index then works the runs out
    // again from the transcripts.
    static TranscriptGramIndex read(const QString &path);
    // Every file the index knows, or only those not read from the whole file last written (`outsideWhole`):
    // the few a run changed, kept in a small file beside the whole one so that a run that changed little
    // writes little.
    enum class Scope { whole, outsideWhole };
    VoidResult write(const QString &path, Scope scope = Scope::whole) const;
    // Takes in the files of `changes`, read from the small file of a later write, in place of its own.
    void absorb(const TranscriptGramIndex &changes);
    // The index has just been written whole: every file it knows is in that file.
    void markWrittenWhole();
    // How many files are not in the whole file last written, against how many it knows.
    qsizetype outsideWholeCount() const;
    qsizetype liveCount() const;

    // The file's runs and summary, as read from it when it was dated `sourceModifiedAt`.
    void set(const QString &path, const QDateTime &sourceModifiedAt, TranscriptSummary summary,
             const std::vector<SearchGram> &grams);
    // A file just written, whose runs are worked out only when the index is next written: a transcript being
    // edited is saved at every pause in typing. Until then every search counts it as a candidate.
    void setPending(const QString &path, const QDateTime &sourceModifiedAt, TranscriptSummary summary);
    void remove(const QString &path);
    // Drops every file not among these; whether there was one.
    bool keepOnly(const QSet<QString> &paths);

    // The summary stored for the file when it can stand for the file dated `modified`: stored at that same
    // second, before the second the stored index was written in (a file changed within that second may differ
    // with the same date), or set in this run for exactly that date.
    std::optional<TranscriptSummary> currentSummary(const QString &path, const QDateTime &modified) const;
    QStringList pendingPaths() const;

    // The files whose text may hold the normalised query (every file for an empty one); for a query of at most
    // three characters, exactly those that do, pending files aside. Newest document first, equal times in the
    // order of the paths, and one file per recording folder, the one that stands for it (TranscriptSummary).
    // What a keystroke costs here is a pass over one bit a file: the order is kept until a file comes, goes or
    // changes.
    QList<SearchCandidate> candidates(QStringView query);

private:
    struct Entry {
        QString path;
        QDateTime sourceModifiedAt;
        TranscriptSummary summary;
        bool pending = false;
        bool alive = true;
        // When the stored file it was read from was written; invalid for one set in this run.
        QDateTime storedAt = {};
        // Whether the whole file last written holds it as it is.
        bool inWhole = false;
    };

    // The ascending slots of the files holding one run, each as its difference from the one before in 7-bit
    // groups: most differences of a common run are 1, so a slot takes a byte where a number would take four,
    // and the whole index stays a small part of the archive's text.
    class Postings {
    public:
        void append(quint32 slot);
        std::vector<quint32> members() const;
        quint32 size() const { return m_count; }
        const QByteArray &packed() const { return m_packed; }
        // None when the bytes are not ascending slots below `slotCount`, `count` of them.
        static std::optional<Postings> unpacked(QByteArray packed, quint32 count, quint32 slotCount);

    private:
        QByteArray m_packed;
        quint32 m_count = 0;
        quint32 m_last = 0;
    };

    quint32 append(Entry entry);
    void addPostings(quint32 slot, const std::vector<SearchGram> &grams);
    void kill(const QString &path);
    // Which slots may hold the query: those of every run it needs, and the pending ones.
    std::vector<bool> slotsHolding(QStringView query) const;
    // The live slots that stand for their recording folders, in the order of `candidates`.
    const std::vector<quint32> &searchOrder();

    std::vector<Entry> m_entries;
    QHash<QString, quint32> m_slotOf;
    // For each run, the slots of the files holding it; slots of files gone stay until the next write.
    QHash<SearchGram, Postings> m_postings;
    // Worked out again after any change of the files or their summaries.
    std::optional<std::vector<quint32>> m_searchOrder;
};
