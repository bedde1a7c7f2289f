#pragma once

#include "models/Error.h"
#include "models/MeetingRecording.h"
#include "models/RecordingIndex.h"
#include "models/TranscriptDocument.h"
#include "models/TranscriptExportFormat.h"
#include "models/TranscriptSearchResult.h"
#include "services/ArchiveSearch.h"
#include "services/PersonStore.h"
#include "services/TranscriptSearchIndex.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class FolderNameCache;

// The archive folder and the transcript files in it: one document per meeting recording, the included
// sample's, and documents saved without a recording; and the recording index beside them.
//
// A store is a small value: copy it freely, also into background tasks. Every copy shares one search index,
// one people store and one cache of its folders' listings, which guard themselves; beyond those the store
// caches nothing, so every call reads the files it needs anew. The recording index has several writers: each
// change of it holds the index file's lock, which every store of the folder shares, in this process and in
// others. Nothing orders two calls for a recording's transcript: it has one writer, which calls them one after
// another.
class TranscriptStore {
public:
    // Without a folder the store uses the Application Support folder; tests pass their own. Without a people
    // store it makes one for the same folder. Touches no file.
    explicit TranscriptStore(std::optional<QString> storageDirectory = std::nullopt,
                             std::shared_ptr<PersonStore> personStore = nullptr);

    // The archive folder, created with its parents on every call.
    Result<QString> storageDirectory() const;

    // --- A recording's transcript ---

    // The recording's transcript from the first of its files that exists (current name, older name, oldest
    // name), or none. A file of the oldest name counts only when it names the recording's folder, or, naming
    // none, has its folder name as title: recordings whose folders share a name share that file name. A document of version 7 or 8 is raised to the current version, and the document is
    // stored under the current name whenever it was raised, read from an older name, or did not name the
    // recording's folder and title; its update time is never touched.
    Result<std::optional<TranscriptDocument>> load(const MeetingRecording &recording) const;
    // The current file of the recording's transcript, moving an older file to the current name first; none
    // when the recording has no transcript.
    Result<std::optional<QString>> savedTranscriptURL(const MeetingRecording &recording) const;
    // One recording of a bulk lookup, with its identifier, both held by the caller: a list of thousands is asked
    // about without a copy of each recording, which costs a long inbox's refresh more than the lookup itself.
    struct SavedTranscriptQuery {
        const MeetingRecording *recording;
        const QString *recordingID;
    };
    // The answers of `savedTranscriptURL` for many recordings, in their order, from one listing of the archive's
    // folders in place of a look at each recording's files: for lists of hundreds of recordings. The caller
    // passes the recordings' identifiers, as it has usually worked them out already and the digest is the
    // dearest part of a long list's lookup.
    QList<Result<std::optional<QString>>> savedTranscriptURLs(const QList<SavedTranscriptQuery> &queries) const;
    // The same for a caller that holds the recordings and their identifiers in two lists of the same order.
    QList<Result<std::optional<QString>>> savedTranscriptURLs(const QList<MeetingRecording> &recordings,
                                                              const QStringList &recordingIDs) const;
    // Writes the document as the recording's transcript under the current name, then removes the older
    // names' files (of the oldest name only one that is the recording's, as for `load`). Returns the current
    // file.
    Result<QString> persistAssociatedTranscript(TranscriptDocument transcript, const MeetingRecording &recording) const;
    // Writes the document as the recording's transcript only when the recording has none, also against a
    // save running at the same moment; otherwise fails with
    // `ExistingTranscriptImportError::authoritativeTranscriptExists`. Returns the current file.
    Result<QString> saveIfAbsent(TranscriptDocument transcript, const MeetingRecording &recording) const;
    // Writes a document that is tied to no known recording: over the file of the indexed transcript with the
    // same recording folder and origin, else under its title in a name no other file has, the title cut short
    // where the name would be too long for the file system. Returns the file.
    Result<QString> save(const TranscriptDocument &transcript) const;

    // --- The included sample's transcript ---

    // The document must be the sample's (origin `sample`). Returns the file.
    Result<QString> saveSample(const TranscriptDocument &transcript) const;
    // Raises and rewrites an older sample document; none when there is no sample file or it holds a
    // document of another origin.
    Result<std::optional<TranscriptDocument>> loadSample() const;
    // A missing sample file is no failure.
    VoidResult removeSample() const;
    Result<std::optional<QString>> savedSampleTranscriptURL() const;

    // --- Listing and counting ---

    // The transcripts saved by the user, one per recording folder; the sample's is not counted.
    Result<qsizetype> savedTranscriptCount() const;
    // Changes whenever this process's writes and removals, or the first listing of the archive, change which
    // transcripts there are or what they count as: an unchanged number spares counting them again.
    quint64 storedTranscriptsGeneration() const { return m_searchIndex->fileSetGeneration(); }
    // Whether the search index is comparing itself with the archive now; a search or a count asked for meanwhile
    // waits for that comparison, which reads every new or changed transcript.
    bool isSearchIndexBuilding() const { return m_searchIndex->isComparing(); }
    // The stored transcript files: visible "*.quorvane.json" entries directly inside "Transcripts",
    // "Samples" and the archive folder, in that order of folders.
    Result<QStringList> storedTranscriptURLs() const;
    // The stored transcript files that do not read as transcript documents: the records the health inspection
    // calls invalid. A file that the search index holds as it is now reads, and is not read again.
    Result<QStringList> unreadableTranscriptURLs() const;

    // --- Recording index ("RecordingIndex.json"): the stored status of every recording dealt with ---
    //
    // Every entry is written back with the members this version does not read. An entry that a newer version
    // wrote (a higher "schemaVersion") is never changed here: the writers fail for its recording and say why.

    // The whole index, for a reader that needs the entries of many recordings. Writes nothing.
    Result<RecordingIndex> loadRecordingIndex() const;
    // The recording's entry under its identifier, else under its older identifier. Writes nothing.
    Result<std::optional<RecordingIndexEntry>> recordingIndexEntry(const MeetingRecording &recording) const;
    // Stores a status and its detail (none clears the detail), creating the entry when there is none.
    VoidResult upsertRecordingIndexEntry(const MeetingRecording &recording, RecordingStatus status,
                                         const std::optional<QString> &statusDetail) const;
    struct RecordingStatusUpdate {
        MeetingRecording recording;
        RecordingStatus status = RecordingStatus::new_;
        std::optional<QString> statusDetail;
        // When given, the status is written only while the recording's entry is still the one given (none: it
        // had none): a status worked out from an earlier reading of the index, on another thread, must not
        // overwrite one saved since.
        std::optional<std::optional<RecordingIndexEntry>> readEntry;
    };
    // The same for many recordings, with one read and one write of the index for all of them. Returns the
    // index as a read of the file now gives it.
    Result<RecordingIndex> upsertRecordingIndexEntries(const QList<RecordingStatusUpdate> &updates) const;
    // A watched folder reported the recording as stable and new. The first discovery time is kept; the
    // folder is always the latest one's.
    VoidResult markDiscovered(const MeetingRecording &recording, const QString &sourceRootPath,
                              const QDateTime &at) const;
    // Only a recording that already has an entry gets the time; nothing is written for any other.
    VoidResult markNotificationSent(const MeetingRecording &recording, const QDateTime &at) const;
    // The same two for all the recordings a watched folder reported at once, with one read and one write of the
    // index for all of them, so a burst of new meetings costs one rewrite instead of one per meeting. Entries a
    // newer version wrote are left alone (storedByNewerVersion says why). Return the index as a read of the
    // file now gives it.
    Result<RecordingIndex> markDiscovered(const QList<MeetingRecording> &recordings, const QString &sourceRootPath,
                                          const QDateTime &at) const;
    Result<RecordingIndex> markNotificationsSent(const QList<MeetingRecording> &recordings, const QDateTime &at) const;
    // The newer version's refusal for a recording whose entry a newer version wrote.
    static VoidResult storedByNewerVersion(const RecordingIndex &index, const MeetingRecording &recording);

    using IndexEntryLookup = std::optional<std::pair<QString, RecordingIndexEntry>>;
    // The key the recording's entry was found under (its identifier, else its older one) and the entry.
    static IndexEntryLookup existingIndexEntry(const RecordingIndex &index, const MeetingRecording &recording);
    // Drops an entry found under the older identifier, so the next write keeps it under the current one only.
    static void removeLegacyIndexEntry(const IndexEntryLookup &found, const MeetingRecording &recording,
                                       RecordingIndex &index);

    // --- Links of speakers to people: read through the people store, never rewritten ---

    // Every distinct person id the document's speakers are linked to, with what it stands for today. An id
    // the people store cannot answer for (a damaged catalog, a file error) reads as missing.
    QHash<QUuid, PersonReferenceResolution> personResolutions(const TranscriptDocument &transcript) const;
    // One text per distinct linked id that does not resolve, naming the id as the transcript holds it; sorted,
    // so the merge cycles come before the missing people.
    QStringList personReferenceWarnings(const TranscriptDocument &transcript) const;
    // The same from the links' resolutions, read before.
    static QStringList personReferenceWarnings(const QHash<QUuid, PersonReferenceResolution> &resolutions);

    // A store held as const reads its people but changes none.
    std::shared_ptr<const PersonStore> personStore() const { return m_personStore; }
    const std::shared_ptr<PersonStore> &personStore() { return m_personStore; }

    // --- Archive search ---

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

    // --- Exports: a document rendered as a file, people's names in place of linked speakers ---

    // Each writes its rendering to the path in UTF-8, replacing any file there in one step.
    VoidResult exportHTML(const TranscriptDocument &transcript, const QString &path) const;
    VoidResult exportMarkdown(const TranscriptDocument &transcript, const QString &path) const;
    // The body without its heading marks.
    VoidResult exportText(const TranscriptDocument &transcript, const QString &path) const;
    // The one of the three above that writes the format.
    VoidResult exportFile(const TranscriptDocument &transcript, TranscriptExportFormat format, const QString &path) const;
    // Writes the export into a new folder of its own in the private temporary folder, for handing on, and
    // returns the file. The file is named after the title; the folders stay until the system clears them.
    Result<QString> temporaryExportURL(const TranscriptDocument &transcript, TranscriptExportFormat format) const;

    // The body, then a "## Review bookmarks" list when there are bookmarks.
    QString markdown(const TranscriptDocument &transcript) const;
    // The body without the marks of its section and untimed-split headings.
    QString plainText(const TranscriptDocument &transcript) const;
    struct HTMLReviewContent {
        // One section per block.
        QString body;
        // The bookmark list; empty without bookmarks.
        QString bookmarks;

        bool operator==(const HTMLReviewContent &) const = default;
    };
    HTMLReviewContent htmlReviewContent(const TranscriptDocument &transcript) const;

    static const QString transcriptsFolderName;
    static const QString samplesFolderName;
    static const QString sampleTranscriptFileName;
    static const QString transcriptFileSuffix;
    static const QString recordingIndexFileName;

private:
    // The search index's entries for the stored transcript files, one per recording folder path: the latest
    // by update time, then by file date.
    Result<QList<IndexedTranscript>> indexedTranscripts() const;

    // Current, older and oldest name, in the order they are looked for: "Recording-" and the identifier, and
    // the folder name with the first twelve digits of the older identifier, both in "Transcripts" (created
    // here); then the folder name alone in the archive folder.
    Result<QStringList> transcriptCandidateURLs(const MeetingRecording &recording) const;
    // Reads the first existing candidate, brings it to the current version, folder and title, and moves it to
    // the current name when any of that changed.
    Result<TranscriptDocument> loadCandidate(const MeetingRecording &recording, const QStringList &candidates,
                                             const QString &found) const;
    Result<QString> sampleTranscriptURL() const;

    using IndexEntryChange = std::function<std::optional<RecordingIndexEntry>(const std::optional<RecordingIndexEntry> &)>;
    // Reads the index, lets `change` build the recording's new entry from its existing one, and writes the
    // whole index back under the recording's identifier; no entry from `change` means nothing to write.
    VoidResult changeRecordingIndexEntry(const MeetingRecording &recording, const IndexEntryChange &change) const;
    // The same for several recordings, each with its change, in one read and one write of the index; the index
    // as a read of the file now gives it.
    Result<RecordingIndex> changeRecordingIndexEntries(
        const QList<std::pair<MeetingRecording, IndexEntryChange>> &changes) const;

    // Pretty-printed with sorted keys: the form of every document and of the recording index.
    static QByteArray encode(const QJsonObject &object);
    // A file name (without extension) for a title: path separators and colons become dashes, and a name that
    // would be empty or hidden becomes "Untitled" or starts with "_".
    static QString plainSaveBaseName(const QString &title);

    // Whether one of the linked people is, after following merges as resolved in `linkedPeople`, the given
    // person.
    static bool linksPerson(const QList<QUuid> &linkedPersonIDs, const QUuid &personID,
                            const QHash<QUuid, PersonReferenceResolution> &linkedPeople);

    // The copy the exports render: with linked people, the body written anew with their names.
    TranscriptDocument preparedForExport(const TranscriptDocument &transcript) const;

    std::optional<QString> m_storageDirectoryOverride;
    std::shared_ptr<TranscriptSearchIndex> m_searchIndex;
    std::shared_ptr<PersonStore> m_personStore;
    // The list asks which recordings have a transcript at every refresh; the folders change far less often.
    std::shared_ptr<FolderNameCache> m_folderNames;
};
