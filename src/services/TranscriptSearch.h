#pragma once

#include "models/Error.h"
#include "models/Person.h"
#include "models/TranscriptDocument.h"
#include "models/TranscriptSearchResult.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

class ArchiveSearch;
class IndexedTranscript;
class TranscriptArchive;
struct SearchIndexProgress;

// The saved transcripts as the search index knows them: searching them, counting them, and telling the files
// that do not read. The index compares itself with the archive's files before it answers.
class TranscriptSearch {
public:
    explicit TranscriptSearch(TranscriptArchive archive);

    // The saved transcripts and their supporting files that contain the query (trimmed, lower-cased, as one
    // run of characters), among the transcripts linked to the person (also through merges) when one is given;
    // newest first. An empty query without a person finds nothing and reads nothing.
    Result<QList<TranscriptSearchResult>> searchTranscripts(const QString &query,
                                                            const std::optional<QUuid> &personID) const;
    // The same search, its hits worked out as they are fetched: the transcripts that may hold the query and
    // pass the person filter, in the order of their hits, read from their files only when fetched.
    Result<ArchiveSearch> startArchiveSearch(const QString &query, const std::optional<QUuid> &personID) const;
    // The hits of one document for a normalised query: its own first, then one per supporting file that
    // contains the query; for an empty query only its own. The person filter is applied before this.
    static QList<TranscriptSearchResult> searchResults(const TranscriptDocument &transcript, const QString &query,
                                                       const std::optional<QUuid> &personID);
    // The context of a hit in the document itself: the first body line holding the query, else for an empty
    // query the first turn's text, else the recording folder; at most 180 characters as people count them.
    static QString snippet(const TranscriptDocument &transcript, const QString &query);

    // The transcripts saved by the user, one per recording folder; the sample's is not counted.
    Result<qsizetype> savedTranscriptCount() const;
    // Changes whenever this process's writes and removals, or the first listing of the archive, change which
    // transcripts there are or what they count as: an unchanged number spares counting them again.
    quint64 storedTranscriptsGeneration() const;
    // Whether the search index is comparing itself with the archive now; a search or a count asked for meanwhile
    // waits for that comparison, which reads every new or changed transcript.
    bool isSearchIndexBuilding() const;
    // How far that comparison has come; none when none runs.
    std::optional<SearchIndexProgress> searchIndexBuildProgress() const;
    // The stored transcript files that do not read as transcript documents: the records the health inspection
    // calls invalid. A file that the search index holds as it is now reads, and is not read again.
    Result<QStringList> unreadableTranscriptURLs() const;
    // The search index's entries for the stored transcript files, one per recording folder path: the latest
    // by update time, then by file date.
    Result<QList<IndexedTranscript>> indexedTranscripts() const;

private:
    // Whether one of the linked people is, after following merges as resolved in `linkedPeople`, the given
    // person.
    static bool linksPerson(const QList<QUuid> &linkedPersonIDs, const QUuid &personID,
                            const QHash<QUuid, PersonReferenceResolution> &linkedPeople);

    std::shared_ptr<const TranscriptArchive> m_archive;
};
