/*
 * Checks how a sample meeting is installed below a storage folder, kept equal to the audio the
 * application carries, removed again and turned into a transcript. Installing is the step the disk
 * tests build on: what is installed, what a removal leaves behind and what the store saves are
 * looked at after it. Each of these tests owns a fresh temporary folder, so they share only
 * constant paths and can run in any order. The test of the transcript's wording needs no disk, as
 * it works from a recording made in memory.
 */
#include "platform/ApplicationSupport.h"
#include "platform/FileContents.h"
#include "services/RecordingFolderParser.h"
#include "services/SampleArchiveProvider.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The build supplies this path as a string literal, which QStringLiteral requires. The tests only
// read from the folder; one that needs a changed resource copies it out first.
const QString carriedResources = QStringLiteral(QUORVANE_SOURCE_RESOURCES);
// Relative to the storage folder, so it is used through SampleArchive::path.
const QString installedFolder = QStringLiteral("Samples/Recordings/Product Planning");
// Built from the constant above it: namespace-scope objects in one file are initialised in the
// order they are written, so the two must not change places.
const QString installedAudio = installedFolder + QStringLiteral("/Quorvane Sample.m4a");

struct SampleArchive {
    // Members are initialised in the order they are declared: storage asks root for its path and
    // provider takes storage, so this order must stay. Destruction runs the other way and deletes
    // the temporary folder last, with all that was installed in it.
    QTemporaryDir root;
    // Below the temporary folder, so a test can see which folders the provider created.
    QString storage = root.filePath(QStringLiteral("Quorvane"));
    SampleArchiveProvider provider{storage};

    // Only joins the two paths and looks at nothing on disk, so it also serves for files that are
    // expected to be absent.
    QString path(const QString &relative) const { return QDir(storage).filePath(relative); }
};

} // namespace

TEST(SampleArchiveProvider, FirstInstallationCopiesTheCarriedRecordingIntoItsOwnFolders)
{
    SampleArchive archive;
    const SampleArchiveProvider::Installation installation =
        archive.provider.installWithRefreshState(carriedResources).value();

    // There was no earlier copy to compare with, so a first installation counts as a refresh.
    EXPECT_TRUE(installation.refreshedBundledAudio);
    EXPECT_EQ(installation.recording.folderName, QStringLiteral("Product Planning"));
    EXPECT_EQ(installation.recording.folderPath, archive.path(installedFolder));
    // An assertion that ends the test, because first() must not be called on an empty list.
    ASSERT_EQ(installation.recording.assets.size(), 1);
    const RecordingAsset &audio = installation.recording.assets.first();
    EXPECT_EQ(audio.kind, RecordingAssetKind::audio);
    EXPECT_EQ(audio.path, archive.path(installedAudio));
    // The carried recording fits the sample transcript's 24 seconds.
    ASSERT_TRUE(audio.durationSeconds.has_value());
    // Anything from 23.5 to 24.5 seconds passes, as the length of encoded audio need not be a
    // whole number.
    EXPECT_NEAR(*audio.durationSeconds, 24.0, 0.5);
    EXPECT_EQ(readFileContents(audio.path).value(),
              readFileContents(carriedResources + QStringLiteral("/Quorvane Sample.m4a")).value());

    // Asked for afterwards, the recording equals the one the installation returned.
    EXPECT_EQ(archive.provider.installedRecording(), installation.recording);
    // With a folder of its own the provider leaves the Application Support folder alone.
    EXPECT_FALSE(QFileInfo::exists(QDir(applicationSupportFolder()).filePath(QStringLiteral("Samples"))));
}

TEST(SampleArchiveProvider, RewritesTheInstalledAudioOnlyWhenItsBytesDiffer)
{
    SampleArchive archive;
    // A private resource folder, because the test later changes the resource itself.
    QTemporaryDir resources;
    const QString resource = resources.filePath(QStringLiteral("Quorvane Sample.m4a"));
    ASSERT_TRUE(QFile::copy(carriedResources + QStringLiteral("/Quorvane Sample.m4a"), resource));
    ASSERT_TRUE(archive.provider.installWithRefreshState(resources.path()).value().refreshedBundledAudio);

    // An untouched copy keeps its file, down to its modification date.
    const QString copy = archive.path(installedAudio);
    // A date well in the past shows up any write, even one of the same bytes, since writing would
    // stamp the current time. Whole seconds survive file systems that keep no finer times.
    const QDateTime old(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
    {
        // The inner scope closes the file before the provider and QFileInfo look at it.
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    EXPECT_FALSE(archive.provider.installWithRefreshState(resources.path()).value().refreshedBundledAudio);
    EXPECT_EQ(QFileInfo(copy).lastModified().toUTC(), old);

    const QByteArray carried = readFileContents(resource).value();
    // A truncated copy and an edited one of the same length are both put back.
    for (const QByteArray &damaged : {carried.left(1000), QByteArray(carried).replace(500, 4, "edit")}) {
        // The second damaged copy swaps four bytes at offset 500 for four others, so its size says
        // nothing and only a comparison of the contents finds it.
        ASSERT_TRUE(writeFileAtomically(copy, damaged));
        EXPECT_TRUE(archive.provider.installWithRefreshState(resources.path()).value().refreshedBundledAudio);
        EXPECT_EQ(readFileContents(copy).value(), carried);
    }

    // A changed resource (a new version of the application) replaces the installed copy too.
    ASSERT_TRUE(writeFileAtomically(resource, carried + QByteArray(16, '\0')));
    EXPECT_TRUE(archive.provider.installWithRefreshState(resources.path()).value().refreshedBundledAudio);
    // Sixteen bytes were appended, so the size alone tells the new copy from the old one.
    EXPECT_EQ(readFileContents(copy).value().size(), carried.size() + 16);
}

TEST(SampleArchiveProvider, AMissingResourceFailsBeforeAnythingIsCreated)
{
    SampleArchive archive;
    QTemporaryDir emptyResources;
    // Kept as a Result and not unwrapped, since the error is what is examined.
    const Result<SampleArchiveProvider::Installation> installation =
        archive.provider.installWithRefreshState(emptyResources.path());
    ASSERT_FALSE(installation);
    EXPECT_TRUE(installation.error().is(SampleArchiveError::missingBundledAudio));
    EXPECT_EQ(installation.error().message, QStringLiteral("The included sample audio is missing from Quorvane."));
    // The fixture creates only the parent of this folder, so its presence would be the provider's
    // doing.
    EXPECT_FALSE(QFileInfo::exists(archive.storage));
}

TEST(SampleArchiveProvider, RemovalDeletesOnlyTheMeetingFolderAndMayFindNothing)
{
    SampleArchive archive;
    EXPECT_EQ(archive.provider.installedRecording(), std::nullopt);
    // Removing what is not there succeeds, so a caller need not ask first.
    EXPECT_TRUE(archive.provider.removeRecording());

    ASSERT_TRUE(archive.provider.installWithRefreshState(carriedResources));
    // The content is of no interest here, only that a file beside the Recordings folder survives
    // the removal.
    ASSERT_TRUE(writeFileAtomically(archive.path(QStringLiteral("Samples/Quorvane-Sample.quorvane.json")), "{}"));
    ASSERT_TRUE(archive.provider.removeRecording());

    EXPECT_EQ(archive.provider.installedRecording(), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(archive.path(installedFolder)));
    EXPECT_TRUE(QFileInfo(archive.path(QStringLiteral("Samples/Recordings"))).isDir());
    EXPECT_TRUE(QFileInfo::exists(archive.path(QStringLiteral("Samples/Quorvane-Sample.quorvane.json"))));

    // The next installation brings the folder back.
    EXPECT_TRUE(archive.provider.installWithRefreshState(carriedResources).value().refreshedBundledAudio);
}

TEST(SampleArchiveProvider, InstalledFolderWithoutAudioIsNoRecording)
{
    SampleArchive archive;
    ASSERT_TRUE(archive.provider.installWithRefreshState(carriedResources));
    // The meeting folder itself stays, which shows that a folder alone is not enough to count as
    // installed.
    ASSERT_TRUE(QFile::remove(archive.path(installedAudio)));
    EXPECT_EQ(archive.provider.installedRecording(), std::nullopt);
}

TEST(SampleArchiveProvider, TranscriptIsTheFixedSampleMeeting)
{
    // The time is passed in, so both dates of the document can be compared exactly.
    const QDateTime now(QDate(2025, 6, 1), QTime(8, 0), Qt::UTC);
    MeetingRecording recording;
    recording.folderPath = QStringLiteral("/archive/Samples/Recordings/Product Planning");
    const TranscriptDocument document = SampleArchiveProvider().transcript(recording, now);

    const QByteArray body = "[00:00] Speaker 1\n"
                            "Okay, before we wrap up, can we lock the plan for next week? I\u2019d like archive search "
                            "in the beta by Wednesday.\n"
                            "\n"
                            "[00:06] Speaker 2\n"
                            "Yep, I can get that done. I\u2019m finishing the Acorn interview notes today, then "
                            "I\u2019ll test the export flow tomorrow.\n"
                            "\n"
                            "[00:12] Speaker 1\n"
                            "Perfect. And could we move the accessibility review to Thursday morning? That gives us "
                            "a little more time for fixes.\n"
                            "\n"
                            "[00:19] Speaker 3\n"
                            "Works for me. I\u2019ll run the review and send the final checklist after lunch.";
    // Counts bytes, not characters: each of the four curly apostrophes takes three bytes in UTF-8,
    // so the 500 bytes are 492 characters. It guards the expected literal itself before the body
    // is compared with it.
    EXPECT_EQ(body.size(), 500);
    EXPECT_EQ(document.body.toUtf8(), body);

    EXPECT_EQ(document.schemaVersion, 9);
    EXPECT_EQ(document.recordingFolderPath, recording.folderPath);
    EXPECT_EQ(document.title, QStringLiteral("Sample: Product Planning"));
    EXPECT_EQ(document.createdAt, now);
    EXPECT_EQ(document.updatedAt, now);
    // The recording passed in lists no audio, so this length belongs to the sample and is not
    // measured.
    EXPECT_EQ(document.audioDurationSeconds, 24.0);
    EXPECT_TRUE(document.speakerNames.isEmpty());
    EXPECT_TRUE(document.speakerPersonIDs.isEmpty());
    // The slots follow the order in which the speakers first appear: Speaker 1 returns at 00:12
    // and keeps 0, so Speaker 3 gets 2.
    const QMap<QString, qint64> expectedSlots{
        {QStringLiteral("Speaker 1"), 0}, {QStringLiteral("Speaker 2"), 1}, {QStringLiteral("Speaker 3"), 2}};
    EXPECT_EQ(document.speakerPaletteSlots, expectedSlots);
    EXPECT_EQ(document.transcriptionMetadata, std::nullopt);
    EXPECT_EQ(document.importProvenance, std::nullopt);
    EXPECT_EQ(document.origin, TranscriptDocument::Origin::sample);
    EXPECT_TRUE(document.sourceArtifacts.isEmpty());
    EXPECT_TRUE(document.reviewMediaSources.isEmpty());
    EXPECT_TRUE(document.reviewBookmarks.isEmpty());
}

TEST(SampleArchiveProvider, TranscriptSavedThroughTheStoreLoadsBackUnchanged)
{
    SampleArchive archive;
    const SampleArchiveProvider::Installation installation =
        archive.provider.installWithRefreshState(carriedResources).value();
    const TranscriptDocument transcript =
        archive.provider.transcript(installation.recording, QDateTime(QDate(2025, 6, 1), QTime(8, 0), Qt::UTC));

    // Given the same folder as the provider, so the saved transcript lands in Samples, beside the
    // Recordings folder.
    const TranscriptStore store(archive.storage);
    EXPECT_EQ(store.transcripts().saveSample(transcript).value(), archive.path(QStringLiteral("Samples/Quorvane-Sample.quorvane.json")));
    EXPECT_EQ(store.transcripts().loadSample().value(), transcript);
    // Removing the recording leaves the saved transcript to the store.
    ASSERT_TRUE(archive.provider.removeRecording());
    EXPECT_EQ(store.transcripts().loadSample().value(), transcript);
}
