#include "services/RecordingFolderParser.h"

#include "models/DateForms.h"
#include "models/NaturalSort.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"
#include "platform/FolderListing.h"
#include "platform/MediaDuration.h"
#include "platform/NativePath.h"
#include "services/MediaDurationCache.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

QString describe(RecordingFolderParserError error)
{
    switch (error) {
    case RecordingFolderParserError::notAFolder:
        return QStringLiteral("Select a recording folder, not a file.");
    case RecordingFolderParserError::noRecordingFiles:
        return QStringLiteral("No supported recording files were found in that folder.");
    case RecordingFolderParserError::unreadableFolder:
        return QStringLiteral("Quorvane could not read that folder.");
    }
    return {};
}

namespace {

// The flags of an entry, as lstat or stat reports them.
struct EntryStatus {
    bool isDirectory = false;
    bool isRegularFile = false;
    qint64 byteCount = 0;
    QDateTime modified;
};

enum class Links { notFollowed, followed };

// The entry's status, or the errno of the failed call.
std::expected<EntryStatus, int> statusOf(const QString &path, Links links)
{
    const QByteArray bytes = nativePath(path);
    struct stat status {};
    const int failed = links == Links::followed ? ::stat(bytes.constData(), &status)
                                                : ::lstat(bytes.constData(), &status);
    if (failed != 0)
        return std::unexpected(errno);
    return EntryStatus{
        .isDirectory = S_ISDIR(status.st_mode),
        .isRegularFile = S_ISREG(status.st_mode),
        .byteCount = static_cast<qint64>(status.st_size),
        .modified = dateOfFileTime(status.st_mtim.tv_sec, status.st_mtim.tv_nsec),
    };
}

// A listed entry that can no longer be reached is passed over like any file that is no recording: it was
// removed or renamed since its folder was listed (a recorder's temporary file, a folder moved into place), or
// its path is too long for the system to name.
bool isGone(const QString &path)
{
    const std::expected<EntryStatus, int> status = statusOf(path, Links::notFollowed);
    return !status && isGoneError(status.error());
}

// The flags of a listed entry itself (a symbolic link is neither a folder nor a file), or none when it is
// gone; any other failure to read them is the file system's error.
Result<std::optional<EntryStatus>> listedEntryStatus(const QString &path)
{
    const std::expected<EntryStatus, int> status = statusOf(path, Links::notFollowed);
    if (status)
        return *status;
    if (isGoneError(status.error()))
        return std::nullopt;
    return std::unexpected(fileReadError(path, status.error()));
}

QString childPath(const QString &folderPath, const QString &name)
{
    return folderPath.endsWith(QLatin1Char('/')) ? folderPath + name : folderPath + QLatin1Char('/') + name;
}

enum class Step { next, enter, stop };

// Visits the entries below a folder whose names have been listed, depth first: a folder the visitor enters
// is walked right after it, before its next sibling. A folder below that cannot be listed is passed over, and
// so is an entry that is gone; any other entry whose flags cannot be read ends the walk with that error.
// True when the visitor stopped it.
template <typename Visitor>
Result<bool> walk(const QString &folderPath, const QStringList &names, Visitor &visit)
{
    for (const QString &name : names) {
        const QString path = childPath(folderPath, name);
        const Result<std::optional<EntryStatus>> status = listedEntryStatus(path);
        if (!status)
            return std::unexpected(status.error());
        if (!*status)
            continue;
        const Step step = visit(path, name, **status);
        if (step == Step::stop)
            return true;
        if (step != Step::enter || !(*status)->isDirectory)
            continue;
        const Result<QStringList> inner = visibleEntryNames(path);
        if (!inner)
            continue;
        const Result<bool> stopped = walk(path, *inner, visit);
        if (!stopped || *stopped)
            return stopped;
    }
    return false;
}

bool isAudioRecordFolder(const QString &name)
{
    return name.toLower() == QLatin1String("audio record");
}

} // namespace

RecordingFolderParser::RecordingFolderParser(std::shared_ptr<MediaDurationCache> durations)
    : m_durations(std::move(durations))
{
}

Result<QList<MeetingRecording>> RecordingFolderParser::recordings(const QString &folderPath) const
{
    const QString chosen = QDir::cleanPath(QFileInfo(folderPath).absoluteFilePath());
    // The chosen folder itself may be a symbolic link (a recordings folder kept on another disk); it is
    // followed. Entries inside it are judged by their own flags.
    const std::expected<EntryStatus, int> status = statusOf(chosen, Links::followed);
    if (!status)
        return std::unexpected(fileReadError(chosen, status.error()));
    if (!status->isDirectory)
        return std::unexpected(Error::from(RecordingFolderParserError::notAFolder));

    const Result<bool> isMeeting = containsRecordingFilesDirectly(chosen);
    if (!isMeeting)
        return std::unexpected(isMeeting.error());
    if (*isMeeting) {
        Result<MeetingRecording> meeting = recording(chosen);
        if (!meeting)
            return std::unexpected(meeting.error());
        QList<MeetingRecording> meetings{std::move(*meeting)};
        readDurations(meetings);
        return meetings;
    }

    const Result<QStringList> names = visibleEntryNames(chosen);
    if (!names)
        return std::unexpected(names.error());
    struct Subfolder {
        QString path;
        QDateTime modified;
    };
    QList<Subfolder> kept;
    for (const QString &name : *names) {
        const QString path = childPath(chosen, name);
        const std::expected<EntryStatus, int> entry = statusOf(path, Links::notFollowed);
        if (!entry || !entry->isDirectory)
            continue;
        const Result<bool> holdsRecordings = containsRecordingFilesRecursively(path);
        if (!holdsRecordings)
            return std::unexpected(holdsRecordings.error());
        if (*holdsRecordings)
            kept.append({path, QDateTime()});
    }

    // Each date is read once before sorting: a date that changed between two comparisons would leave the
    // sort without a consistent order.
    for (Subfolder &subfolder : kept)
        subfolder.modified = modificationDate(subfolder.path);
    std::ranges::stable_sort(kept, [](const Subfolder &left, const Subfolder &right) {
        return left.modified > right.modified;
    });

    QList<MeetingRecording> meetings;
    for (const Subfolder &subfolder : kept) {
        Result<MeetingRecording> meeting = recording(subfolder.path);
        // A subfolder whose recognised files all lie in folders a meeting never looks into is no meeting
        // of its own; it must not cost the user the good meetings beside it.
        if (!meeting && meeting.error().is(RecordingFolderParserError::noRecordingFiles))
            continue;
        // One removed or renamed since it was found is gone, as an entry that vanishes during a walk is.
        if (!meeting && meeting.error().is(RecordingFolderParserError::unreadableFolder) && isGone(subfolder.path))
            continue;
        if (!meeting)
            return std::unexpected(meeting.error());
        meetings.append(std::move(*meeting));
    }
    if (meetings.isEmpty())
        return std::unexpected(Error::from(RecordingFolderParserError::noRecordingFiles));
    readDurations(meetings);
    return meetings;
}

Result<bool> RecordingFolderParser::containsRecordingFilesDirectly(const QString &folderPath)
{
    const Result<QStringList> names = visibleEntryNames(folderPath);
    if (!names)
        return std::unexpected(names.error());
    for (const QString &name : *names) {
        const QString path = childPath(folderPath, name);
        const Result<std::optional<EntryStatus>> status = listedEntryStatus(path);
        if (!status)
            return std::unexpected(status.error());
        if (*status && (*status)->isRegularFile && classify(path, folderPath) != RecordingAssetKind::unknown)
            return true;
    }
    return false;
}

Result<bool> RecordingFolderParser::containsRecordingFilesRecursively(const QString &folderPath)
{
    const Result<QStringList> names = visibleEntryNames(folderPath);
    if (!names)
        return false;
    auto visit = [&](const QString &path, const QString &, const EntryStatus &status) {
        if (status.isRegularFile && classify(path, folderPath) != RecordingAssetKind::unknown)
            return Step::stop;
        return Step::enter;
    };
    return walk(folderPath, *names, visit);
}

Result<MeetingRecording> RecordingFolderParser::recording(const QString &folderPath)
{
    Result<QList<RecordingAsset>> assets = recordingAssets(folderPath);
    if (!assets)
        return std::unexpected(assets.error());
    if (assets->isEmpty())
        return std::unexpected(Error::from(RecordingFolderParserError::noRecordingFiles));
    naturalSort(*assets, &RecordingAsset::fileName);
    return MeetingRecording{
        .folderPath = folderPath,
        .folderName = QFileInfo(folderPath).fileName(),
        .importedAt = modificationDate(folderPath),
        .assets = std::move(*assets),
        // "folder/." is the folder a chosen symbolic link leads to, not the link.
        .persistentID = fileIdentity(childPath(folderPath, QStringLiteral("."))),
    };
}

Result<QList<RecordingAsset>> RecordingFolderParser::recordingAssets(const QString &folderPath)
{
    const Result<QStringList> names = visibleEntryNames(folderPath);
    if (!names)
        return std::unexpected(Error::from(RecordingFolderParserError::unreadableFolder));
    QList<RecordingAsset> assets;
    auto visit = [&](const QString &path, const QString &name, const EntryStatus &status) {
        if (status.isDirectory)
            return isAudioRecordFolder(name) ? Step::enter : Step::next;
        if (!status.isRegularFile)
            return Step::next;
        const RecordingAssetKind kind = classify(path, folderPath);
        if (kind != RecordingAssetKind::unknown) {
            assets.append({
                .path = path,
                .fileName = name,
                .kind = kind,
                .byteCount = status.byteCount,
                .durationSeconds = std::nullopt,
            });
        }
        return Step::next;
    };
    if (const Result<bool> walked = walk(folderPath, *names, visit); !walked)
        return std::unexpected(walked.error());
    return assets;
}

RecordingAssetKind RecordingFolderParser::classify(const QString &filePath, const QString &rootPath)
{
    const QString lastComponent = filePath.section(QLatin1Char('/'), -1);
    const qsizetype dot = lastComponent.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : lastComponent.mid(dot + 1).toLower();
    const QString baseName = (dot < 0 ? lastComponent : lastComponent.left(dot)).toLower();
    QString relativePath = filePath;
    relativePath.remove(rootPath);
    relativePath = relativePath.toLower();

    const auto among = [&](std::initializer_list<const char *> extensions) {
        return std::ranges::any_of(extensions, [&](const char *candidate) {
            return extension == QLatin1String(candidate);
        });
    };
    if (among({"mp4", "mov"}))
        return RecordingAssetKind::video;
    if (among({"m4a", "mp3", "wav", "aac", "flac", "ogg"}))
        return relativePath.contains(QLatin1String("audio record")) ? RecordingAssetKind::participantAudio
                                                                     : RecordingAssetKind::audio;
    if (among({"txt", "md", "markdown", "html", "htm"}))
        return baseName.contains(QLatin1String("chat")) ? RecordingAssetKind::chatText
                                                         : RecordingAssetKind::transcript;
    if (among({"vtt", "srt"}))
        return RecordingAssetKind::captions;
    return RecordingAssetKind::unknown;
}

std::optional<double> RecordingFolderParser::durationSeconds(const QString &filePath, RecordingAssetKind kind) const
{
    switch (kind) {
    case RecordingAssetKind::audio:
    case RecordingAssetKind::participantAudio:
    case RecordingAssetKind::video:
        return m_durations ? m_durations->durationSeconds(filePath, mediaDurationSeconds)
                           : mediaDurationSeconds(filePath);
    default:
        return std::nullopt;
    }
}

void RecordingFolderParser::readDurations(QList<MeetingRecording> &meetings) const
{
    // Only once every meeting is listed. The media library frees what it took to read a file before the next,
    // and the next file reuses it, as long as nothing that outlives the parse is put in the freed space
    // meanwhile; what the listing keeps would be, and each file would then take fresh memory beside it, the
    // heap growing by tens of kilobytes a file (gigabytes over tens of thousands) that it keeps once freed.
    for (MeetingRecording &meeting : meetings) {
        for (RecordingAsset &asset : meeting.assets)
            asset.durationSeconds = durationSeconds(asset.path, asset.kind);
    }
    if (m_durations)
        m_durations->save();
}

QDateTime RecordingFolderParser::modificationDate(const QString &path)
{
    const std::expected<EntryStatus, int> status = statusOf(path, Links::followed);
    return status ? status->modified : distantPast();
}
