#pragma once

#include "models/Error.h"
#include "models/MeetingRecording.h"
#include "models/TranscriptDocument.h"
#include "models/WrittenTranscriptBody.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <limits>
#include <memory>
#include <optional>

class TranscriptArchive;

// The transcript files of the archive: one document per meeting recording, the included sample's, and documents
// saved without a recording. Beyond the archive's shared listings of its folders it caches nothing, so every
// call reads the files it needs anew. Nothing orders two calls for a recording's transcript: it has one writer,
// which calls them one after another.
class TranscriptFileStore {
public:
    explicit TranscriptFileStore(TranscriptArchive archive);

    // --- A recording's transcript ---

    // The recording's transcript from the first of its files that exists (current name, older name, oldest
    // name), or none. A file of the oldest name counts only when it names the recording's folder, or, naming
    // none, has its folder name as title: recordings whose folders share a name share that file name. A document of version 7 or 8 is raised to the current version, and the document is
    // stored under the current name whenever it was raised, read from an older name, or did not name the
    // recording's folder and title; its update time is never touched.
    Result<std::optional<TranscriptDocument>> load(const MeetingRecording &recording) const;
    // What `load` gives, read without writing anything: the document as `load` returns it, and whether `load`
    // would have stored it under the current name. Opening a recording reads it so, on a worker, shows it at
    // once and leaves the store to a later write.
    struct ReadTranscript {
        TranscriptDocument transcript;
        bool needsStoring = false;
    };
    // A file larger than `largestSize` is refused unread, with a message that says so.
    Result<std::optional<ReadTranscript>> read(const MeetingRecording &recording,
                                               qint64 largestSize = std::numeric_limits<qint64>::max()) const;
    // The refusal `read` gives when the recording's transcript file is larger than `largestSize`, found with a
    // look at its size alone: a reader that must first wait for writes of the file refuses so at once. None
    // when the file fits, when there is none, or when it cannot be looked at (its read then says why).
    std::optional<Error> oversizedTranscriptRefusal(const MeetingRecording &recording, qint64 largestSize) const;
    // The same refusal for a transcript file opened by its path.
    static std::optional<Error> oversizedTranscriptRefusal(const QString &path, qint64 largestSize);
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
    // The same with the body as the turns write it, in place of the document's own: a long meeting typed into is
    // written without its body ever made whole.
    Result<QString> persistAssociatedTranscript(TranscriptDocument transcript, const MeetingRecording &recording,
                                                const WrittenTranscriptBody &body) const;
    // Moves the recording's transcript file aside (under the name `setFileAside` gives it) when it cannot be
    // opened: not read, not a transcript, or larger than `largestSize`. A transcript written in its place then
    // leaves it for someone to mend, as it is often a long edited transcript cut short by a crash. Where it went;
    // none when the recording has no transcript file or it opens.
    Result<std::optional<QString>> setAsideUnopenableTranscript(const MeetingRecording &recording,
                                                                qint64 largestSize) const;
    // The same over the size up to which a transcript opens for editing.
    Result<std::optional<QString>> setAsideUnopenableTranscript(const MeetingRecording &recording) const;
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
    // The same with the body as the turns write it, in place of the document's own.
    Result<QString> saveSample(const TranscriptDocument &transcript, const WrittenTranscriptBody &body) const;
    // Raises and rewrites an older sample document; none when there is no sample file or it holds a
    // document of another origin.
    Result<std::optional<TranscriptDocument>> loadSample() const;
    // A missing sample file is no failure.
    VoidResult removeSample() const;
    Result<std::optional<QString>> savedSampleTranscriptURL() const;

    // A file name (without extension) for a title: path separators and colons become dashes, and a name that
    // would be empty or hidden becomes "Untitled" or starts with "_".
    static QString plainSaveBaseName(const QString &title);

    static const QString sampleTranscriptFileName;

private:
    // Current, older and oldest name, in the order they are looked for: "Recording-" and the identifier, and
    // the folder name with the first twelve digits of the older identifier, both in "Transcripts" (created
    // here); then the folder name alone in the archive folder.
    Result<QStringList> transcriptCandidateURLs(const MeetingRecording &recording) const;
    // Reads the first existing candidate and brings it to the current version, folder and title; whether any
    // of that changed or it was found under an older name.
    static Result<ReadTranscript> readCandidate(const MeetingRecording &recording, const QStringList &candidates,
                                                const QString &found,
                                                qint64 largestSize = std::numeric_limits<qint64>::max());
    // The same, moved to the current name when it needs storing.
    Result<TranscriptDocument> loadCandidate(const MeetingRecording &recording, const QStringList &candidates,
                                             const QString &found) const;
    Result<QString> sampleTranscriptURL() const;

    std::shared_ptr<const TranscriptArchive> m_archive;
};
