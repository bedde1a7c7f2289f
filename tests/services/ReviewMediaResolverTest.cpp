#include "RecordingBuilders.h"
#include "SpecialFiles.h"
#include "platform/FileContents.h"
#include "services/ReviewMediaResolver.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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
            recordingIn(folder, {assetAt(mixed, RecordingAssetKind::audio), assetAt(track, RecordingAssetKind::participantAudio)});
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
    const ReviewMediaResolution resolution = ReviewMediaResolver().resolve(source, recordingIn(movedFolder, {}));
    EXPECT_EQ(resolution.url, movedFolder + QStringLiteral("/audio record/Alice.m4a"));
}

TEST(ReviewMediaResolver, FindsAFileMovedWithinTheFolderByKindAndNameInAnyCase)
{
    MeetingOnDisk meeting;
    const ReviewMediaSource source = meeting.trackSource();
    const QString movedTrack = meeting.folder + QStringLiteral("/audio record/old/ALICE.M4A");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(movedTrack).path()));
    ASSERT_TRUE(QFile::rename(meeting.track, movedTrack));

    const MeetingRecording now = recordingIn(
        meeting.folder, {assetAt(meeting.folder + QStringLiteral("/Alice.m4a"), RecordingAssetKind::audio), // other kind
                         assetAt(movedTrack, RecordingAssetKind::participantAudio)});
    EXPECT_EQ(ReviewMediaResolver().resolve(source, now).url, movedTrack);

    // Only the first asset with the name is tried: when its file is gone there is no answer.
    const MeetingRecording stale = recordingIn(
        meeting.folder, {assetAt(meeting.folder + QStringLiteral("/gone/alice.m4a"), RecordingAssetKind::participantAudio),
                         assetAt(movedTrack, RecordingAssetKind::participantAudio)});
    EXPECT_FALSE(ReviewMediaResolver().resolve(source, stale).url);
}

TEST(ReviewMediaResolver, AnEmptyStoredPathNeverResolvesToTheFolderItself)
{
    MeetingOnDisk meeting;
    ReviewMediaSource source = meeting.trackSource();
    source.originalPath.clear();
    source.relativePath.clear();
    source.fileName = QStringLiteral("Nowhere.m4a");
    EXPECT_FALSE(ReviewMediaResolver().resolve(source, recordingIn(meeting.folder, {})).url);
}

// A pipe, a socket or a device where the media was is no media found (the media framework would wait on it, or
// read it for good), while a folder, as anything else that is there, still counts.
TEST(ReviewMediaResolver, APipeASocketOrADeviceWhereTheMediaWasIsNoMedia)
{
    for (const SpecialFileCase &special : specialFileCases()) {
        SCOPED_TRACE(special.name);
        MeetingOnDisk meeting;
        const ReviewMediaSource source = meeting.trackSource();
        ASSERT_TRUE(QFile::remove(meeting.track));
        const SpecialFileAt made(special.kind, meeting.track);
        ASSERT_TRUE(made.isMade());
        const bool playable = special.kind == SpecialFile::sparseLargerThanMemory || special.kind == SpecialFile::folder;
        EXPECT_EQ(ReviewMediaResolver().resolve(source, recordingIn(meeting.folder, {})).url,
                  playable ? std::optional(meeting.track) : std::nullopt);
    }
}
