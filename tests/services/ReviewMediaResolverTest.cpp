#include "FileContents.h"
#include "ReviewMediaResolver.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

RecordingAsset asset(const QString &path, RecordingAssetKind kind)
{
    return RecordingAsset{.path = path, .fileName = QFileInfo(path).fileName(), .kind = kind, .byteCount = 5,
                          .durationSeconds = std::nullopt};
}

MeetingRecording recording(const QString &folderPath, QList<RecordingAsset> assets)
{
    return MeetingRecording{.folderPath = folderPath, .folderName = QFileInfo(folderPath).fileName(),
                            .importedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC),
                            .assets = std::move(assets), .persistentID = std::nullopt};
}

// A meeting folder on disk with a mixed file and one participant track, and the sources made from it.
struct MeetingOnDisk {
    QTemporaryDir root;
    QString folder = root.filePath(QStringLiteral("Weekly"));
    QString mixed = folder + QStringLiteral("/Meeting.m4a");
    QString track = folder + QStringLiteral("/audio record/Alice.m4a");

    MeetingOnDisk()
    {
        EXPECT_TRUE(writeFileAtomically(mixed, "audio"));
        EXPECT_TRUE(writeFileAtomically(track, "audio"));
    }

    ReviewMediaSource trackSource() const
    {
        const MeetingRecording meeting =
            recording(folder, {asset(mixed, RecordingAssetKind::audio), asset(track, RecordingAssetKind::participantAudio)});
        return ReviewMediaSource::sources(meeting, ReviewMediaSource::Provenance::recordedAtTranscription).first();
    }
};

} // namespace

TEST(ReviewMediaResolver, StoredPathComesFirstAndTheSourceIsCarriedUnchanged)
{
    MeetingOnDisk meeting;
    const ReviewMediaSource source = meeting.trackSource();
    const ReviewMediaResolution resolution = ReviewMediaResolver().resolve(source, std::nullopt);
    EXPECT_EQ(resolution.url, meeting.track);
    EXPECT_EQ(resolution.source, source);
}

TEST(ReviewMediaResolver, WithoutARecordingAMissingFileStaysUnfound)
{
    MeetingOnDisk meeting;
    const ReviewMediaSource source = meeting.trackSource();
    ASSERT_TRUE(QFile::remove(meeting.track));
    EXPECT_FALSE(ReviewMediaResolver().resolve(source, std::nullopt).url);
}

TEST(ReviewMediaResolver, FindsTheFileInAMovedMeetingFolderByItsRelativePath)
{
    MeetingOnDisk meeting;
    const ReviewMediaSource source = meeting.trackSource();
    const QString movedFolder = meeting.root.filePath(QStringLiteral("Archive 2026 Weekly"));
    ASSERT_TRUE(QDir().rename(meeting.folder, movedFolder));
    // The recording as read now lists no assets that would match by name, so only the relative path can help.
    const ReviewMediaResolution resolution = ReviewMediaResolver().resolve(source, recording(movedFolder, {}));
    EXPECT_EQ(resolution.url, movedFolder + QStringLiteral("/audio record/Alice.m4a"));
}

TEST(ReviewMediaResolver, FindsAFileMovedWithinTheFolderByKindAndNameInAnyCase)
{
    MeetingOnDisk meeting;
    const ReviewMediaSource source = meeting.trackSource();
    const QString movedTrack = meeting.folder + QStringLiteral("/audio record/old/ALICE.M4A");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(movedTrack).path()));
    ASSERT_TRUE(QFile::rename(meeting.track, movedTrack));

    const MeetingRecording now = recording(
        meeting.folder, {asset(meeting.folder + QStringLiteral("/Alice.m4a"), RecordingAssetKind::audio), // other kind
                         asset(movedTrack, RecordingAssetKind::participantAudio)});
    EXPECT_EQ(ReviewMediaResolver().resolve(source, now).url, movedTrack);

    // Only the first asset with the name is tried: when its file is gone there is no answer.
    const MeetingRecording stale = recording(
        meeting.folder, {asset(meeting.folder + QStringLiteral("/gone/alice.m4a"), RecordingAssetKind::participantAudio),
                         asset(movedTrack, RecordingAssetKind::participantAudio)});
    EXPECT_FALSE(ReviewMediaResolver().resolve(source, stale).url);
}

TEST(ReviewMediaResolver, AnEmptyStoredPathNeverResolvesToTheFolderItself)
{
    MeetingOnDisk meeting;
    ReviewMediaSource source = meeting.trackSource();
    source.originalPath.clear();
    source.relativePath.clear();
    source.fileName = QStringLiteral("Nowhere.m4a");
    EXPECT_FALSE(ReviewMediaResolver().resolve(source, recording(meeting.folder, {})).url);
}
