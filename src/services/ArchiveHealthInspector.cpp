#include "services/ArchiveHealthInspector.h"

#include "platform/FileContents.h"
#include "platform/FileIdentity.h"
#include "platform/NativePath.h"
#include "services/RecordingIndexStore.h"
#include "services/ReviewMediaResolver.h"
#include "services/TranscriptArchive.h"
#include "services/WhisperResourceResolver.h"

#include <QDir>
#include <QFileInfo>
#include <QHashFunctions>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <limits>
#include <sys/stat.h>

namespace {

const QString recordSuffix = QStringLiteral(".quorvane.json");
const QString transcriptionModelFolderName = QStringLiteral("Models");
const QString speakerModelFolderName = QStringLiteral("DiarizationModels");

enum class Visit { descend, skipDescendants, stop };

struct WalkedEntry {
    QString path;
    // Below the walked folder, "/" between the pieces.
    QString relativePath;
    // Only meaningful when `statusError` is 0.
    struct stat status {};
    int statusError = 0;
};

// Depth first, each folder's entries in the order the system lists them, a folder before its contents.
// Hidden entries are skipped, only real folders are entered (never a link), and a folder that cannot be
// opened is passed over. False when the visitor stopped the walk.
template <typename Visitor>
bool walk(const QString &folder, const QString &relativeFolder, Visitor &visitor)
{
    DIR *directory = ::opendir(nativePath(folder).constData());
    if (directory == nullptr)
        return true;
    bool carryOn = true;
    while (carryOn) {
        const dirent *listed = ::readdir(directory);
        if (listed == nullptr)
            break;
        const QString name = pathFromNative(listed->d_name);
        if (name.startsWith(QLatin1Char('.')))
            continue;

        WalkedEntry entry;
        entry.path = folder + QLatin1Char('/') + name;
        entry.relativePath = relativeFolder.isEmpty() ? name : relativeFolder + QLatin1Char('/') + name;
        if (::lstat(nativePath(entry.path).constData(), &entry.status) != 0)
            entry.statusError = errno;

        switch (visitor(entry)) {
        case Visit::stop:
            carryOn = false;
            break;
        case Visit::skipDescendants:
            break;
        case Visit::descend:
            if (entry.statusError == 0 && S_ISDIR(entry.status.st_mode))
                carryOn = walk(entry.path, entry.relativePath, visitor);
            break;
        }
    }
    ::closedir(directory);
    return carryOn;
}

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The model folders sit at the top of the archive folder only; a folder of the same name further down is
// an ordinary folder.
bool isInModelFolder(const QString &relativePath)
{
    const QString firstPiece = relativePath.section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty);
    return firstPiece == transcriptionModelFolderName || firstPiece == speakerModelFolderName;
}

bool somethingExists(const QString &path)
{
    return !path.isEmpty() && pathExists(path);
}

// Whether the path leads to a regular file, symbolic links followed.
bool leadsToAFile(const QString &path)
{
    struct stat status {};
    return ::stat(nativePath(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

void addSaturating(qint64 &sum, qint64 value)
{
    if (__builtin_add_overflow(sum, value, &sum))
        sum = std::numeric_limits<qint64>::max();
}

struct Measurement {
    qint64 bytes = 0;
    qint64 fileCount = 0;

    // Regular files count with their size; anything else, or an entry whose flags could not be read, adds
    // nothing.
    void add(const struct stat &status)
    {
        if (!S_ISREG(status.st_mode))
            return;
        addSaturating(bytes, static_cast<qint64>(status.st_size));
        addSaturating(fileCount, 1);
    }
};

Measurement measuredFiles(const QStringList &paths)
{
    Measurement measurement;
    for (const QString &path : paths) {
        struct stat status {};
        if (::lstat(nativePath(path).constData(), &status) == 0)
            measurement.add(status);
    }
    return measurement;
}

Measurement measuredFiles(const QString &folder, bool skippingModelFolders)
{
    Measurement measurement;
    if (!somethingExists(folder))
        return measurement;
    auto visitor = [&](const WalkedEntry &entry) {
        if (skippingModelFolders && isInModelFolder(entry.relativePath))
            return Visit::skipDescendants;
        if (entry.statusError == 0)
            measurement.add(entry.status);
        return Visit::descend;
    };
    walk(withoutTrailingSlash(folder), QString(), visitor);
    return measurement;
}

// Letter case and accents ignored, the same in every locale.
QString foldedTitle(const QString &title)
{
    QString decomposed = title.toCaseFolded().normalized(QString::NormalizationForm_D);
    decomposed.removeIf([](QChar character) { return character.category() == QChar::Mark_NonSpacing; });
    return decomposed.normalized(QString::NormalizationForm_C);
}

// Told apart from another reading of the same record within this run only: it is never stored. A hash of
// the bytes, not a cryptographic digest, as a refresh reads the whole archive and must not take much longer
// for it.
quint64 fingerprint(const QByteArray &contents)
{
    constexpr size_t seed = 0x51f15e7d;
    return qHashBits(contents.constData(), size_t(contents.size()), seed);
}

// By Unicode scalar values of the canonically composed texts, not by any locale's collation.
int compareScalars(const QString &first, const QString &second)
{
    const QList<uint> firstScalars = first.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> secondScalars = second.normalized(QString::NormalizationForm_C).toUcs4();
    const auto order = std::lexicographical_compare_three_way(firstScalars.begin(), firstScalars.end(),
                                                              secondScalars.begin(), secondScalars.end());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

void nameUnreadableRecordsAfterTheirRecordings(QList<ArchiveHealthItem> &items, const QString &archiveFolderURL)
{
    // A record's file is named after its recording's identifier, 64 hexadecimal digits that tell the user nothing:
    // one that cannot be read is named after its recording where the recording index knows it. The index is read
    // only for such a record, whose archive folder is there already.
    const auto unreadable = [](const ArchiveHealthItem &item) {
        return item.transcriptHealth == ArchiveTranscriptHealth::invalid;
    };
    if (std::ranges::none_of(items, unreadable))
        return;
    const Result<RecordingIndex> index = RecordingIndexStore(TranscriptArchive(archiveFolderURL)).loadRecordingIndex();
    if (!index)
        return;
    for (ArchiveHealthItem &item : items) {
        if (!unreadable(item))
            continue;
        const auto entry = std::ranges::find_if(*index, [&](const RecordingIndexEntry &candidate) {
            return !candidate.recordingID.isEmpty() && item.title.endsWith(candidate.recordingID);
        });
        if (entry != index->cend() && !entry->folderName.isEmpty())
            item.title = entry->folderName;
    }
}

} // namespace

ArchiveHealthInspector::ArchiveHealthInspector(QString archiveFolderURL)
    : ArchiveHealthInspector(archiveFolderURL,
                             {WhisperResourceResolver::modelCandidateURLs(WhisperModel::fastEnglish),
                              WhisperResourceResolver::modelCandidateURLs(WhisperModel::multilingualQuality)},
                             QDir(archiveFolderURL).filePath(speakerModelFolderName))
{
}

ArchiveHealthInspector::ArchiveHealthInspector(QString archiveFolderURL, QList<QStringList> transcriptionModelURLGroups,
                                               QString speakerModelFolderURL)
    : m_archiveFolderURL(std::move(archiveFolderURL))
    , m_transcriptionModelURLGroups(std::move(transcriptionModelURLGroups))
    , m_speakerModelFolderURL(std::move(speakerModelFolderURL))
{
}

Result<ArchiveHealthSnapshot> ArchiveHealthInspector::inspect() const
{
    const Result<QStringList> records = transcriptRecordURLs();
    if (!records)
        return std::unexpected(records.error());

    ArchiveHealthSnapshot snapshot;
    for (const QString &record : *records)
        snapshot.items.append(inspectTranscriptRecord(record));
    nameUnreadableRecordsAfterTheirRecordings(snapshot.items, m_archiveFolderURL);
    std::sort(snapshot.items.begin(), snapshot.items.end(), deterministicItemOrder);

    // Only the first model file found for each model counts, as only that one would be used.
    QStringList modelFiles;
    QSet<QString> seenModelFiles;
    for (const QStringList &candidates : m_transcriptionModelURLGroups) {
        const auto chosen = std::ranges::find_if(candidates, somethingExists);
        if (chosen == candidates.end())
            continue;
        const QString standardized = QDir::cleanPath(*chosen);
        if (!seenModelFiles.contains(standardized)) {
            seenModelFiles.insert(standardized);
            modelFiles.append(standardized);
        }
    }
    const Measurement transcriptionModels = measuredFiles(modelFiles);
    snapshot.storage.transcriptionModelBytes = transcriptionModels.bytes;
    snapshot.storage.transcriptionModelFileCount = transcriptionModels.fileCount;

    const Measurement speakerModels = measuredFiles(m_speakerModelFolderURL, false);
    snapshot.storage.speakerModelBytes = speakerModels.bytes;
    snapshot.storage.speakerModelFileCount = speakerModels.fileCount;

    snapshot.storage.archiveFolderBytes = measuredFiles(m_archiveFolderURL, true).bytes;
    return snapshot;
}

Result<QStringList> ArchiveHealthInspector::transcriptRecordURLs() const
{
    QStringList records;
    if (!somethingExists(m_archiveFolderURL))
        return records;

    std::optional<Error> failure;
    auto visitor = [&](const WalkedEntry &entry) {
        if (isInModelFolder(entry.relativePath))
            return Visit::skipDescendants;
        // Without its flags the entry could be a record or a folder of records: a partial list would hide
        // records, so the inspection does not finish.
        if (entry.statusError != 0) {
            failure = Error::fileSystem(QStringLiteral("“%1” could not be read: %2")
                                            .arg(entry.relativePath, QString::fromLocal8Bit(std::strerror(entry.statusError))));
            return Visit::stop;
        }
        // Anything else of a record's name that leads to no file (a folder, a pipe, a socket, a device, or a link
        // to one of them or to nothing) is where the store looks for a transcript and finds none it can read: it is
        // listed, as unreadable, for the user to mend. A link to a file is no record.
        if (entry.path.endsWith(recordSuffix) && (S_ISREG(entry.status.st_mode) || !leadsToAFile(entry.path)))
            records.append(entry.path);
        return Visit::descend;
    };
    walk(withoutTrailingSlash(m_archiveFolderURL), QString(), visitor);
    if (failure)
        return std::unexpected(*failure);
    return records;
}

ArchiveHealthItem ArchiveHealthInspector::inspectTranscriptRecord(const QString &recordURL) const
{
    ArchiveHealthItem item;
    item.id = QDir::cleanPath(recordURL);
    item.transcriptRecordURL = recordURL;

    // Why it failed matters only where the file was refused unread: the record is reported as unreadable
    // either way.
    const Result<QByteArray> contents = readFileContents(recordURL, TranscriptArchive::largestTranscriptFileSize);
    Result<TranscriptDocument> document =
        contents ? TranscriptDocument::fromJsonText(*contents) : std::unexpected(contents.error());
    if (contents)
        item.recordFingerprint = fingerprint(*contents);
    if (!document) {
        item.title = QFileInfo(recordURL).fileName().remove(recordSuffix);
        const Result<QDateTime> modified = fileModificationDate(recordURL);
        item.updatedAt = modified ? std::optional(*modified) : std::nullopt;
        item.transcriptHealth = ArchiveTranscriptHealth::invalid;
        item.mediaHealth = ArchiveMediaHealth::unknown;
        const bool refused = !contents
            && (contents.error().is(FileRefusal::notRegularFile) || contents.error().is(FileRefusal::tooLarge));
        item.invalidExplanation = QStringLiteral("Quorvane could not read this transcript record.%1 It was left "
                                                 "unchanged. Reveal the record in the file manager to inspect it or "
                                                 "restore it from a backup.")
                                      .arg(refused ? QLatin1Char(' ') + contents.error().message : QString());
        return item;
    }

    item.title = document->title;
    item.updatedAt = document->updatedAt;
    item.transcriptHealth = ArchiveTranscriptHealth::readable;
    for (const ReviewMediaSource &source : document->reviewMediaSources)
        item.mediaReferences.append({source.id, source.displayName(), resolve(source, *document)});
    if (item.mediaReferences.isEmpty())
        item.mediaHealth = ArchiveMediaHealth::notReferenced;
    else if (!item.reachableMediaReferences().isEmpty())
        item.mediaHealth = ArchiveMediaHealth::reachable;
    else
        item.mediaHealth = ArchiveMediaHealth::missing;
    return item;
}

bool ArchiveHealthInspector::deterministicItemOrder(const ArchiveHealthItem &first, const ArchiveHealthItem &second)
{
    const int byTitle = compareScalars(foldedTitle(first.title), foldedTitle(second.title));
    if (byTitle != 0)
        return byTitle < 0;
    return compareScalars(first.id, second.id) < 0;
}

std::optional<QString> ArchiveHealthInspector::resolve(const ReviewMediaSource &source, const TranscriptDocument &transcript)
{
    // The stored path, else the same file below the transcript's recording folder. There is no open
    // recording here, so no file is looked for among a recording's files.
    std::optional<MeetingRecording> recordingFolder;
    if (!transcript.recordingFolderPath.isEmpty()) {
        recordingFolder.emplace();
        recordingFolder->folderPath = transcript.recordingFolderPath;
    }
    return ReviewMediaResolver().resolve(source, recordingFolder).url;
}
