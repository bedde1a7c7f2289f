#include "services/TranscriptFileStore.h"

#include "models/ExistingTranscriptImportError.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"
#include "platform/FolderListing.h"
#include "platform/FolderNameCache.h"
#include "platform/NativePath.h"
#include "platform/ProducedFileContents.h"
#include "services/OpenedTranscriptSize.h"
#include "services/TranscriptArchive.h"
#include "services/TranscriptSearch.h"
#include "services/TranscriptSearchIndex.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

TranscriptFileStore::TranscriptFileStore(TranscriptArchive archive)
    : m_archive(std::make_shared<const TranscriptArchive>(std::move(archive)))
{
}

const QString TranscriptFileStore::sampleTranscriptFileName = QStringLiteral("Quorvane-Sample.quorvane.json");

namespace {

constexpr qint64 firstRaisedSchemaVersion = 7;
constexpr qint64 lastRaisedSchemaVersion = 8;

// The name older versions made of a folder name or title: path separators and colons become dashes.
QString sanitized(const QString &name)
{
    QString result = name;
    result.replace(QLatin1Char('/'), QLatin1Char('-'));
    result.replace(QLatin1Char(':'), QLatin1Char('-'));
    return result;
}

// The file names a recording's transcript has had: the current one and the older one, both in "Transcripts".
const QString currentNamePrefix = QStringLiteral("Recording-");

QString currentName(const QString &recordingID)
{
    return currentNamePrefix + recordingID + TranscriptArchive::transcriptFileSuffix;
}

QString olderName(const QString &sanitizedFolderName, const QString &legacyRecordingID)
{
    return sanitizedFolderName + QLatin1Char('-') + legacyRecordingID.left(12) + TranscriptArchive::transcriptFileSuffix;
}

// The folder-name part of each name in "Transcripts" that has the form of an older name, so that a recording's
// older identifier, a digest of its media's path, is worked out only where a file could have that name.
QSet<QString> olderNameFolderParts(const QSet<QString> &transcriptNames)
{
    const qsizetype identifierPartLength = 1 + 12 + TranscriptArchive::transcriptFileSuffix.size();
    QSet<QString> parts;
    for (const QString &name : transcriptNames) {
        if (name.size() >= identifierPartLength && name.endsWith(TranscriptArchive::transcriptFileSuffix)
            && name.at(name.size() - identifierPartLength) == QLatin1Char('-'))
            parts.insert(name.first(name.size() - identifierPartLength));
    }
    return parts;
}

// The names in the archive folder that have the form of the oldest name, without the suffix: almost always none
// but the sample's, so that a recording's folder name is looked up only when it could match.
QSet<QString> oldestNameFolderParts(const QSet<QString> &rootNames)
{
    QSet<QString> parts;
    for (const QString &name : rootNames) {
        if (name.endsWith(TranscriptArchive::transcriptFileSuffix))
            parts.insert(name.chopped(TranscriptArchive::transcriptFileSuffix.size()));
    }
    return parts;
}

// The oldest name, the folder name alone in the archive folder, is shared by every recording whose folder has
// that name. A file there is the recording's only when it names the recording's folder, or, naming none, has
// the folder's name as its title; one that cannot be read cannot be told apart, so it is nobody's to take or
// remove.
bool holdsTranscriptOf(const QStringList &candidates, qsizetype candidate, const MeetingRecording &recording)
{
    const QString &path = candidates.at(candidate);
    if (!pathExists(path))
        return false;
    if (candidate != candidates.size() - 1)
        return true;
    const Result<TranscriptDocument> transcript = readTranscriptDocument(path);
    if (!transcript)
        return false;
    if (!transcript->recordingFolderPath.isEmpty())
        return transcript->recordingFolderPath == recording.folderPath;
    return transcript->title == recording.folderName;
}

// The first candidate that holds the recording's transcript.
std::optional<QString> existingTranscriptFile(const QStringList &candidates, const MeetingRecording &recording)
{
    for (qsizetype candidate = 0; candidate < candidates.size(); ++candidate) {
        if (holdsTranscriptOf(candidates, candidate, recording))
            return candidates.at(candidate);
    }
    return std::nullopt;
}

// A recording's candidate files, and the first of them that holds its transcript.
struct LocatedTranscript {
    QStringList candidates;
    std::optional<QString> found;
};

Result<LocatedTranscript> locatedTranscript(Result<QStringList> candidates, const MeetingRecording &recording)
{
    if (!candidates)
        return std::unexpected(candidates.error());
    std::optional<QString> found = existingTranscriptFile(*candidates, recording);
    return LocatedTranscript{.candidates = std::move(*candidates), .found = std::move(found)};
}

bool raiseSchemaVersion(TranscriptDocument &transcript)
{
    if (transcript.schemaVersion < firstRaisedSchemaVersion || transcript.schemaVersion > lastRaisedSchemaVersion)
        return false;
    transcript.schemaVersion = TranscriptDocument::currentSchemaVersion;
    return true;
}

// A transcript saved by a newer version may hold what this version does not read: a rewrite would drop that
// and still carry the newer version number.
VoidResult refuseNewerVersion(const TranscriptDocument &transcript)
{
    if (transcript.schemaVersion <= TranscriptDocument::currentSchemaVersion)
        return {};
    return std::unexpected(Error::failure(
        QStringLiteral("“%1” was saved by a newer version of Quorvane, so this version leaves it unchanged.")
            .arg(transcript.title)));
}

VoidResult removeFile(const QString &path)
{
    if (::unlink(nativePath(path).constData()) == 0)
        return {};
    return std::unexpected(Error::fileSystem(QStringLiteral("“%1” could not be removed: %2")
                                                 .arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(std::strerror(errno)))));
}

Result<QString> folderBelow(const Result<QString> &root, const QString &name)
{
    if (!root)
        return root;
    const QString folder = QDir(*root).filePath(name);
    if (VoidResult created = ensureFolder(folder); !created)
        return std::unexpected(created.error());
    return folder;
}

// The document as read, once stored under the current name when it had to be: raised, renamed or found under
// an older name.
Result<TranscriptDocument> storedWhenNeeded(const TranscriptFileStore &store, TranscriptFileStore::ReadTranscript read,
                                            const MeetingRecording &recording)
{
    if (read.needsStoring) {
        if (const Result<QString> persisted = store.persistAssociatedTranscript(read.transcript, recording); !persisted)
            return std::unexpected(persisted.error());
    }
    return std::move(read.transcript);
}

// A transcript document in the archive's form, produced for a file a piece at a time.
ContentProducer documentText(const TranscriptDocument &transcript)
{
    return [&transcript](const ContentWriter &write) {
        return transcript.writeJsonText(QJsonDocument::Indented, write);
    };
}

// The same with the body as the turns write it, in place of the document's own.
ContentProducer documentText(const TranscriptDocument &transcript, const WrittenTranscriptBody &body)
{
    return [&transcript, &body](const ContentWriter &write) {
        return transcript.writeJsonText(QJsonDocument::Indented, write, body.pieces());
    };
}

} // namespace

// An empty title, or one starting with a dot, would give a hidden file that no listing finds.
QString TranscriptFileStore::plainSaveBaseName(const QString &title)
{
    const QString name = sanitized(title);
    if (name.isEmpty())
        return QStringLiteral("Untitled");
    if (name.startsWith(QLatin1Char('.')))
        return QLatin1Char('_') + name;
    return name;
}

Result<QStringList> TranscriptFileStore::transcriptCandidateURLs(const MeetingRecording &recording) const
{
    const Result<QString> root = m_archive->storageDirectory();
    const Result<QString> transcripts = folderBelow(root, TranscriptArchive::transcriptsFolderName);
    if (!transcripts)
        return std::unexpected(transcripts.error());
    const QDir transcriptsFolder(*transcripts);
    const QString folderName = sanitized(recording.folderName);
    return QStringList{
        transcriptsFolder.filePath(currentName(recording.recordingID())),
        transcriptsFolder.filePath(olderName(folderName, recording.legacyRecordingID())),
        QDir(*root).filePath(folderName + TranscriptArchive::transcriptFileSuffix),
    };
}

Result<std::optional<TranscriptDocument>> TranscriptFileStore::load(const MeetingRecording &recording) const
{
    Result<std::optional<ReadTranscript>> found = read(recording);
    if (!found)
        return std::unexpected(found.error());
    if (!*found)
        return std::nullopt;
    return storedWhenNeeded(*this, std::move(**found), recording);
}

Result<std::optional<TranscriptFileStore::ReadTranscript>> TranscriptFileStore::read(const MeetingRecording &recording,
                                                                           qint64 largestSize) const
{
    const Result<LocatedTranscript> located = locatedTranscript(transcriptCandidateURLs(recording), recording);
    if (!located)
        return std::unexpected(located.error());
    if (!located->found)
        return std::nullopt;
    return readCandidate(recording, located->candidates, *located->found, largestSize);
}

std::optional<Error> TranscriptFileStore::oversizedTranscriptRefusal(const QString &path, qint64 largestSize)
{
    struct stat status {};
    if (::stat(nativePath(path).constData(), &status) != 0)
        return std::nullopt;
    const qint64 size = status.st_size;
    if (size <= largestSize)
        return std::nullopt;
    const QLocale locale = QLocale::system();
    return Error::failure(
        QStringLiteral("The saved transcript is %1, more than the %2 Quorvane can open for editing, so it was not "
                       "opened. It was left unchanged at “%3”.")
            .arg(locale.formattedDataSize(size), locale.formattedDataSize(largestSize), path));
}

std::optional<Error> TranscriptFileStore::oversizedTranscriptRefusal(const MeetingRecording &recording,
                                                                 qint64 largestSize) const
{
    const Result<LocatedTranscript> located = locatedTranscript(transcriptCandidateURLs(recording), recording);
    if (!located || !located->found)
        return std::nullopt;
    return oversizedTranscriptRefusal(*located->found, largestSize);
}

Result<TranscriptFileStore::ReadTranscript> TranscriptFileStore::readCandidate(const MeetingRecording &recording,
                                                                       const QStringList &candidates,
                                                                       const QString &found, qint64 largestSize)
{
    if (std::optional<Error> refusal = oversizedTranscriptRefusal(found, largestSize))
        return std::unexpected(std::move(*refusal));
    // A file that cannot be decoded is reported, never passed over for an older one that might hold less; the
    // JSON reader's words alone would not tell the user which recording's it is, that it is still there, or what
    // to do about it. The path, named after the recording's identifier, comes last: where the message is
    // shortened, the recording and the advice stay.
    Result<TranscriptDocument> transcript = readTranscriptDocument(found);
    if (!transcript && transcript.error().kind == Error::Kind::Decoding)
        return std::unexpected(Error::decoding(
            QStringLiteral("The saved transcript of “%1” is damaged (%2) and was left unchanged. Repair or remove the "
                           "file, and the recording reads it again when it is next opened. It is at “%3”.")
                .arg(recording.folderName, transcript.error().message, found)));
    if (!transcript && transcript.error().is(FileRefusal::notRegularFile))
        return std::unexpected(Error::fileSystem(
            QStringLiteral("The saved transcript of “%1” could not be read: %2 It was left unchanged. Remove it or put "
                           "the transcript file in its place, and the recording reads it again when it is next "
                           "opened. It is at “%3”.")
                .arg(recording.folderName, transcript.error().message, found)));
    if (!transcript)
        return std::unexpected(transcript.error());
    const bool raised = raiseSchemaVersion(*transcript);
    const bool renamed = transcript->recordingFolderPath != recording.folderPath
        || transcript->title != recording.folderName;
    transcript->recordingFolderPath = recording.folderPath;
    transcript->title = recording.folderName;
    return ReadTranscript{.transcript = std::move(*transcript),
                          .needsStoring = raised || renamed || found != candidates.first()};
}

Result<TranscriptDocument> TranscriptFileStore::loadCandidate(const MeetingRecording &recording,
                                                          const QStringList &candidates, const QString &found) const
{
    Result<ReadTranscript> read = readCandidate(recording, candidates, found);
    if (!read)
        return std::unexpected(read.error());
    return storedWhenNeeded(*this, std::move(*read), recording);
}

Result<std::optional<QString>> TranscriptFileStore::savedTranscriptURL(const MeetingRecording &recording) const
{
    const Result<LocatedTranscript> located = locatedTranscript(transcriptCandidateURLs(recording), recording);
    if (!located)
        return std::unexpected(located.error());
    if (!located->found)
        return std::nullopt;
    const QString &current = located->candidates.first();
    if (*located->found == current)
        return current;
    // An older file is moved to the current name first, so the path handed out is the one that stays.
    if (const Result<TranscriptDocument> loaded = loadCandidate(recording, located->candidates, *located->found); !loaded)
        return std::unexpected(loaded.error());
    return current;
}

QList<Result<std::optional<QString>>>
TranscriptFileStore::savedTranscriptURLs(const QList<MeetingRecording> &recordings, const QStringList &recordingIDs) const
{
    Q_ASSERT(recordingIDs.size() == recordings.size());
    QList<SavedTranscriptQuery> queries;
    queries.reserve(recordings.size());
    for (qsizetype position = 0; position < recordings.size(); ++position)
        queries.append({&recordings.at(position), &recordingIDs.at(position)});
    return savedTranscriptURLs(queries);
}

QList<Result<std::optional<QString>>>
TranscriptFileStore::savedTranscriptURLs(const QList<SavedTranscriptQuery> &queries) const
{
    using Answer = Result<std::optional<QString>>;
    const Result<QString> root = m_archive->storageDirectory();
    const Result<QString> transcripts = folderBelow(root, TranscriptArchive::transcriptsFolderName);
    if (!transcripts)
        return QList<Answer>(queries.size(), Answer(std::unexpected(transcripts.error())));
    const Result<FolderEntryNames> transcriptEntries = m_archive->folderNames().entryNames(*transcripts);
    const Result<FolderEntryNames> rootEntries = m_archive->folderNames().entryNames(*root);
    const QDir transcriptsFolder(*transcripts);

    QList<Answer> answers;
    answers.reserve(queries.size());
    // A folder that cannot be listed leaves each recording to its own lookup, which says why it fails.
    if (!transcriptEntries || !rootEntries) {
        for (const SavedTranscriptQuery &query : queries)
            answers.append(savedTranscriptURL(*query.recording));
        return answers;
    }
    const QSet<QString> olderFolderParts = olderNameFolderParts(transcriptEntries->names);
    const QSet<QString> oldestFolderParts = oldestNameFolderParts(rootEntries->names);
    const bool mayHaveOlderNames = !olderFolderParts.isEmpty() || !oldestFolderParts.isEmpty();
    // Each recording's current name is written into one buffer: thousands of names made and freed in turn are
    // what a long list's refresh would otherwise spend its time on.
    QString current = currentNamePrefix;
    for (const SavedTranscriptQuery &query : queries) {
        const MeetingRecording &recording = *query.recording;
        current.resize(currentNamePrefix.size());
        current.append(*query.recordingID).append(TranscriptArchive::transcriptFileSuffix);
        // A link whose target is gone counts as no file: only a link, or an entry of a type the listing did not
        // tell, is looked at. A list of thousands of transcribed meetings would otherwise look at every file.
        if (transcriptEntries->names.contains(current)) {
            QString path = transcriptsFolder.filePath(current);
            if (!transcriptEntries->unsureNames.contains(current) || pathExists(path)) {
                answers.append(std::move(path));
                continue;
            }
        }
        if (!mayHaveOlderNames) {
            answers.append(std::nullopt);
            continue;
        }
        const QString folderName = sanitized(recording.folderName);
        const bool hasOlderFile = olderFolderParts.contains(folderName)
            && transcriptEntries->names.contains(olderName(folderName, recording.legacyRecordingID()));
        // Rare, and with a move or a failure to get exactly right: the recording's own lookup deals with it.
        if (hasOlderFile || oldestFolderParts.contains(folderName))
            answers.append(savedTranscriptURL(recording));
        else
            answers.append(std::nullopt);
    }
    return answers;
}

Result<QString> TranscriptFileStore::persistAssociatedTranscript(TranscriptDocument transcript,
                                                             const MeetingRecording &recording) const
{
    const WrittenTranscriptBody body(transcript.body);
    return persistAssociatedTranscript(std::move(transcript), recording, body);
}

Result<QString> TranscriptFileStore::persistAssociatedTranscript(TranscriptDocument transcript,
                                                             const MeetingRecording &recording,
                                                             const WrittenTranscriptBody &body) const
{
    if (VoidResult current = refuseNewerVersion(transcript); !current)
        return std::unexpected(current.error());
    transcript.recordingFolderPath = recording.folderPath;
    transcript.title = recording.folderName;
    const Result<QStringList> candidates = transcriptCandidateURLs(recording);
    if (!candidates)
        return std::unexpected(candidates.error());
    const QString &current = candidates->first();
    if (VoidResult written = writeFileAtomically(current, documentText(transcript, body)); !written)
        return std::unexpected(written.error());
    // The file is saved; a stale search entry is put right by the next run's listing.
    (void)m_archive->searchIndex()->upsert(transcript, current);

    for (qsizetype older = 1; older < candidates->size(); ++older) {
        if (!holdsTranscriptOf(*candidates, older, recording))
            continue;
        if (VoidResult removed = removeFile(candidates->at(older)); !removed)
            return std::unexpected(removed.error());
        (void)m_archive->searchIndex()->remove(candidates->at(older));
    }
    return current;
}

Result<std::optional<QString>> TranscriptFileStore::setAsideUnopenableTranscript(const MeetingRecording &recording,
                                                                                 qint64 largestSize) const
{
    const Result<LocatedTranscript> located = locatedTranscript(transcriptCandidateURLs(recording), recording);
    if (!located)
        return std::unexpected(located.error());
    if (!located->found || readCandidate(recording, located->candidates, *located->found, largestSize))
        return std::nullopt;
    Result<QString> aside = setFileAside(*located->found);
    if (!aside)
        return std::unexpected(aside.error());
    (void)m_archive->searchIndex()->remove(*located->found);
    return *aside;
}

Result<std::optional<QString>> TranscriptFileStore::setAsideUnopenableTranscript(const MeetingRecording &recording) const
{
    return setAsideUnopenableTranscript(recording, largestOpenedTranscriptFileSize);
}

Result<QString> TranscriptFileStore::saveIfAbsent(TranscriptDocument transcript, const MeetingRecording &recording) const
{
    const Result<LocatedTranscript> located = locatedTranscript(transcriptCandidateURLs(recording), recording);
    if (!located)
        return std::unexpected(located.error());
    if (located->found)
        return std::unexpected(Error::from(ExistingTranscriptImportError::authoritativeTranscriptExists));

    transcript.recordingFolderPath = recording.folderPath;
    transcript.title = recording.folderName;
    const QString &current = located->candidates.first();
    // Another save may create the file between the check above and this write; the write itself refuses to
    // replace it.
    const Result<bool> written = writeFileIfAbsent(current, transcript.toJsonText(QJsonDocument::Indented));
    if (!written)
        return std::unexpected(written.error());
    if (!*written)
        return std::unexpected(Error::from(ExistingTranscriptImportError::authoritativeTranscriptExists));
    (void)m_archive->searchIndex()->upsert(transcript, current);
    return current;
}

Result<QString> TranscriptFileStore::save(const TranscriptDocument &transcript) const
{
    if (VoidResult current = refuseNewerVersion(transcript); !current)
        return std::unexpected(current.error());
    const Result<QList<IndexedTranscript>> indexed = TranscriptSearch(*m_archive).indexedTranscripts();
    if (!indexed)
        return std::unexpected(indexed.error());
    const auto own = std::ranges::find_if(*indexed, [&](const IndexedTranscript &entry) {
        const std::optional<TranscriptSummary> summary = entry.summary();
        return summary && summary->recordingFolderPath == transcript.recordingFolderPath
            && summary->origin == transcript.origin;
    });
    const QByteArray encoded = transcript.toJsonText(QJsonDocument::Indented);

    QString target;
    if (own != indexed->end()) {
        target = own->sourceURL;
        if (VoidResult written = writeFileAtomically(target, encoded); !written)
            return std::unexpected(written.error());
    } else {
        // A file of the same name holds another transcript (or one the index could not read): it is left
        // alone and the document takes the first free name.
        const Result<QString> root = m_archive->storageDirectory();
        if (!root)
            return root;
        const QString baseName = plainSaveBaseName(transcript.title);
        for (int number = 1;; ++number) {
            const QString numbered = number == 1 ? QString() : QStringLiteral(" %1").arg(number);
            target = QDir(*root).filePath(fittedFileName(*root, baseName, numbered + TranscriptArchive::transcriptFileSuffix));
            const Result<bool> written = writeFileIfAbsent(target, encoded);
            if (!written)
                return std::unexpected(written.error());
            if (*written)
                break;
        }
    }
    (void)m_archive->searchIndex()->upsert(transcript, target);
    return target;
}

Result<QString> TranscriptFileStore::sampleTranscriptURL() const
{
    const Result<QString> root = m_archive->storageDirectory();
    if (!root)
        return root;
    return QDir(*root).filePath(TranscriptArchive::samplesFolderName + QLatin1Char('/') + sampleTranscriptFileName);
}

Result<QString> TranscriptFileStore::saveSample(const TranscriptDocument &transcript) const
{
    return saveSample(transcript, WrittenTranscriptBody(transcript.body));
}

Result<QString> TranscriptFileStore::saveSample(const TranscriptDocument &transcript, const WrittenTranscriptBody &body) const
{
    if (VoidResult current = refuseNewerVersion(transcript); !current)
        return std::unexpected(current.error());
    const Result<QString> path = sampleTranscriptURL();
    if (!path)
        return path;
    // The write creates the "Samples" folder when it is missing.
    if (VoidResult written = writeFileAtomically(*path, documentText(transcript, body)); !written)
        return std::unexpected(written.error());
    (void)m_archive->searchIndex()->upsert(transcript, *path);
    return path;
}

Result<std::optional<TranscriptDocument>> TranscriptFileStore::loadSample() const
{
    const Result<std::optional<QString>> path = savedSampleTranscriptURL();
    if (!path)
        return std::unexpected(path.error());
    if (!*path)
        return std::nullopt;
    Result<TranscriptDocument> transcript = readTranscriptDocument(**path);
    if (!transcript)
        return std::unexpected(transcript.error());
    if (raiseSchemaVersion(*transcript)) {
        if (VoidResult written = writeFileAtomically(**path, documentText(*transcript)); !written)
            return std::unexpected(written.error());
        (void)m_archive->searchIndex()->upsert(*transcript, **path);
    }
    if (transcript->origin != TranscriptDocument::Origin::sample)
        return std::nullopt;
    return std::move(*transcript);
}

VoidResult TranscriptFileStore::removeSample() const
{
    const Result<std::optional<QString>> path = savedSampleTranscriptURL();
    if (!path)
        return std::unexpected(path.error());
    if (!*path)
        return {};
    if (VoidResult removed = removeFile(**path); !removed)
        return removed;
    (void)m_archive->searchIndex()->remove(**path);
    return {};
}

Result<std::optional<QString>> TranscriptFileStore::savedSampleTranscriptURL() const
{
    const Result<QString> path = sampleTranscriptURL();
    if (!path)
        return std::unexpected(path.error());
    if (!pathExists(*path))
        return std::nullopt;
    return *path;
}
