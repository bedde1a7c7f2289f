// Review bookmarks, choosing what the review player plays and relinking moved media, on a transcript saved
// in a real archive and opened from the archive search.

#include "EventLoopWaiting.h"
#include "FakePlatformPort.h"
#include "FakeReviewMediaPlayer.h"
#include "MediaFixtures.h"
#include "QStringPrinting.h"
#include "RecordingImporting.h"
#include "TranscriptBuilders.h"
#include "WorkspaceTest.h"
#include "platform/FileContents.h"
#include "services/RecordingFolderParser.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptSearch.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/ReviewController.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the review operations on an opened transcript and compares what the window shows, what the
// saved file holds and what the player was told. A change shows at once while its write runs on
// another thread, so a test calls finishTypedTextSaving, or stored(), which calls it, before it
// judges the file or the outcome of the save. Tests move fixture.now by hand, so an update time
// tells which operation last saved. The players are fakes, so most media files here need only a
// name and a few bytes.
const QString refusedMedia =
    QStringLiteral("Choose a readable local audio or movie file. The saved transcript was not changed.");

// Adds a temporary media folder and the path of the saved transcript to the workspace fixture.
// stored() and breakSaving() work on savedFile, which openSaved() sets, so a test has to call
// openSaved() before either of them.
class ReviewTest : public WorkspaceTest {
protected:
    // Saves a transcript with review sources for these files of the media folder, and opens it from the search.
    void openSaved(const QStringList &mediaFiles = {}, const QString &recordingFolder = QStringLiteral("/meetings/Weekly"))
    {
        TranscriptDocument transcript = transcriptOf(recordingFolder, QStringLiteral("Weekly"));
        // Only the links are made here, not the files: a name that was never written to the media
        // folder gives a source whose media is missing.
        for (const QString &file : mediaFiles)
            transcript.reviewMediaSources.append(audioReviewSource(media.filePath(file), file));
        const Result<QString> saved = store.transcripts().save(transcript);
        ASSERT_TRUE(saved);
        savedFile = *saved;
        openFirstSearchResult(QStringLiteral("good morning"));
    }

    // Reads the file itself, not the transcript held in memory. If it cannot be read or parsed, an
    // empty document comes back, so the caller's comparison fails instead of the test crashing.
    TranscriptDocument stored() const
    {
        // Review edits are written off the window's thread.
        viewModel->transcriptSession().finishTypedTextSaving();
        const Result<QJsonObject> object = readJsonObject(savedFile);
        EXPECT_TRUE(object);
        return TranscriptDocument::fromJson(object.value_or(QJsonObject())).value_or(TranscriptDocument());
    }

    // Dereferences without a check, so a transcript must be open. Tests that compare with an
    // earlier state copy what they need before the next change.
    const TranscriptDocument &shown() const { return *viewModel->shownTranscript().transcript(); }

    QString mediaFile(const QString &name)
    {
        EXPECT_TRUE(writeFileAtomically(media.filePath(name), "audio"));
        return media.filePath(name);
    }

    // The saved file turns into a folder: every later save of it fails.
    void breakSaving() const
    {
        // The file has to go first, because a folder cannot be created at a path that a file still
        // occupies.
        ASSERT_TRUE(QFile::remove(savedFile));
        ASSERT_TRUE(QDir().mkpath(savedFile));
    }

    // Bound while the fixture is constructed, so the base class must have made viewModel by then,
    // and the reference holds only as long as that view model lives.
    ReviewPlaybackController &player = viewModel->playbackController();
    QTemporaryDir media;
    QString savedFile;
};

TEST_F(ReviewTest, BookmarksAreAddedAtThePlayerPositionAndListedByTimeThenCreation)
{
    openSaved();
    // The bookmark takes its time from the player's position, which can be moved without any media
    // loaded. The clock then advances a minute, so no two bookmarks share a creation time.
    const auto addAt = [&](double seconds) {
        player.seek(seconds);
        viewModel->review().addReviewBookmark();
        fixture.now = fixture.now.addSecs(60);
    };
    addAt(12);
    addAt(5);
    addAt(12);
    viewModel->transcriptSession().finishTypedTextSaving();
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Review bookmark saved"));

    const QList<ReviewBookmark> added = shown().reviewBookmarks;
    ASSERT_EQ(added.size(), 3);
    // added[1] is at 5 seconds and comes first; added[0] and added[2] are both at 12, so the one
    // created earlier precedes the other.
    EXPECT_EQ(viewModel->review().reviewBookmarks(), (QList<ReviewBookmark>{added[1], added[0], added[2]}));
    for (const ReviewBookmark &bookmark : added) {
        EXPECT_TRUE(bookmark.label.isEmpty());
        EXPECT_TRUE(bookmark.note.isEmpty());
    }
    // The clock has moved another minute since the last bookmark, so equality shows that the
    // update time was taken when the bookmark was added.
    EXPECT_EQ(shown().updatedAt, added[2].createdAt);
    EXPECT_EQ(stored().reviewBookmarks, added) << "kept in the order they were added";
}

TEST_F(ReviewTest, EditingAndRemovingBookmarksSavesEachChange)
{
    openSaved();
    viewModel->review().addReviewBookmark();
    viewModel->transcriptSession().finishTypedTextSaving();
    const QUuid id = shown().reviewBookmarks.first().id;
    const QString status = viewModel->statusAlerts().statusText();

    fixture.now = fixture.now.addSecs(60);
    // A nullopt leaves that field as it is, so the second call sets the note without erasing the
    // label. Spaces and line breaks in the text are kept, not trimmed.
    viewModel->review().updateReviewBookmark(id, QStringLiteral("  Decision "), std::nullopt);
    viewModel->review().updateReviewBookmark(id, std::nullopt, QStringLiteral("Ask finance\n"));
    EXPECT_EQ(stored().reviewBookmarks.first().label, QStringLiteral("  Decision "));
    EXPECT_EQ(stored().reviewBookmarks.first().note, QStringLiteral("Ask finance\n"));

    // Nothing to change still saves; an unknown bookmark saves nothing.
    fixture.now = fixture.now.addSecs(60);
    viewModel->review().updateReviewBookmark(id, std::nullopt, std::nullopt);
    EXPECT_EQ(stored().updatedAt, fixture.now);
    fixture.now = fixture.now.addSecs(60);
    viewModel->review().updateReviewBookmark(QUuid::createUuid(), QStringLiteral("x"), std::nullopt);
    // The clock moved on by 60 seconds but the file still carries the time of the save before,
    // which shows that nothing was written.
    EXPECT_EQ(stored().updatedAt, fixture.now.addSecs(-60));

    // Removing an unknown bookmark saves the transcript unchanged but for its update time.
    viewModel->review().removeReviewBookmark(QUuid::createUuid());
    EXPECT_EQ(stored().updatedAt, fixture.now);
    EXPECT_EQ(stored().reviewBookmarks.size(), 1);
    viewModel->review().removeReviewBookmark(id);
    EXPECT_TRUE(stored().reviewBookmarks.isEmpty());
    EXPECT_TRUE(viewModel->review().reviewBookmarks().isEmpty());
    EXPECT_EQ(viewModel->statusAlerts().statusText(), status) << "edits and removals report nothing on success";
}

TEST_F(ReviewTest, AFailedReviewSaveKeepsTheEditShownAndSaysSo)
{
    openSaved();
    breakSaving();
    viewModel->review().addReviewBookmark();
    // The failure is known only once the write has been tried, so the status is read after this
    // call.
    viewModel->transcriptSession().finishTypedTextSaving();
    EXPECT_EQ(shown().reviewBookmarks.size(), 1);
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Review changes could not be saved"));
    // An ASSERT, because the next line dereferences the optional message.
    ASSERT_TRUE(viewModel->statusAlerts().errorMessage());
    EXPECT_FALSE(viewModel->statusAlerts().errorMessage()->isEmpty());
}

TEST_F(ReviewTest, WithoutATranscriptTheReviewOperationsDoNothing)
{
    viewModel->review().addReviewBookmark();
    viewModel->review().removeReviewBookmark(QUuid::createUuid());
    viewModel->review().prepareReviewPlayback();
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("No recording loaded"));
    EXPECT_TRUE(viewModel->review().reviewBookmarks().isEmpty());
    EXPECT_EQ(viewModel->review().activeReviewSource(), std::nullopt);
    EXPECT_EQ(viewModel->review().selectedReviewSourceID(), std::nullopt);
    EXPECT_TRUE(fixture.platform->fileChoosers.isEmpty());
}

TEST_F(ReviewTest, JumpingToABookmarkLoadsPlaybackSeeksAndAsksTheEditorEachTime)
{
    const QString audio = mediaFile(QStringLiteral("weekly.m4a"));
    openSaved({QStringLiteral("weekly.m4a")});
    // Marks 42 and then moves away to 3, so that a position of 42 afterwards can come only from
    // the jump.
    player.seek(42);
    viewModel->review().addReviewBookmark();
    const ReviewBookmark bookmark = shown().reviewBookmarks.first();
    player.seek(3);

    viewModel->review().navigateToReviewBookmark(bookmark);
    EXPECT_EQ(player.sourceURL(), audio);
    EXPECT_EQ(player.positionSeconds(), 42);
    ASSERT_TRUE(viewModel->review().reviewBookmarkNavigationRequest());
    // A copy, since the second jump replaces the request that is compared with it.
    const ReviewBookmarkNavigationRequest first = *viewModel->review().reviewBookmarkNavigationRequest();
    EXPECT_EQ(first.bookmarkID, bookmark.id);

    viewModel->review().navigateToReviewBookmark(bookmark);
    EXPECT_EQ(viewModel->review().reviewBookmarkNavigationRequest()->bookmarkID, bookmark.id);
    // Two jumps to one bookmark differ only in requestID, which is how an observer can tell a
    // repeated jump from the one it has already followed.
    EXPECT_NE(viewModel->review().reviewBookmarkNavigationRequest()->requestID, first.requestID);
    EXPECT_EQ(fixture.players.made.size(), 1) << "loaded once";
}

TEST_F(ReviewTest, PreparingPlaybackKeepsTheChosenSourceAndThePosition)
{
    const QString first = mediaFile(QStringLiteral("first.m4a"));
    const QString second = mediaFile(QStringLiteral("second.m4a"));
    openSaved({QStringLiteral("first.m4a"), QStringLiteral("second.m4a"), QStringLiteral("gone.m4a")});
    // Copied because the ids are still needed after the transcript has been opened again with one
    // source fewer.
    const QList<ReviewMediaSource> sources = shown().reviewMediaSources;

    // Nothing has been chosen yet, so the first source is selected and loaded.
    viewModel->review().prepareReviewPlayback();
    EXPECT_EQ(viewModel->review().selectedReviewSourceID(), sources[0].id);
    EXPECT_EQ(player.sourceURL(), first);

    viewModel->review().selectReviewSource(sources[1].id, 7);
    EXPECT_EQ(player.sourceURL(), second);
    EXPECT_EQ(viewModel->review().activeReviewSource(), sources[1]);
    EXPECT_EQ(viewModel->review().activeReviewMediaResolution()->url, second);
    player.seek(9);
    viewModel->review().prepareReviewPlayback();
    EXPECT_EQ(player.sourceURL(), second);
    EXPECT_EQ(player.positionSeconds(), 9);
    // The list holds 9 alone, not 7 and then 9: preparing again loaded the source into a new
    // player, which started at the kept position.
    EXPECT_EQ(fixture.players.latest()->seeks, QList<double>{9});

    // A source whose file is gone loads nothing, but the clock keeps its time.
    viewModel->review().selectReviewSource(sources[2].id, std::nullopt);
    // The second file is unloaded, not left in the player while another source is selected. No
    // position was passed, so the 9 seconds carry over.
    EXPECT_EQ(player.sourceURL(), std::nullopt);
    EXPECT_EQ(player.positionSeconds(), 9);
    EXPECT_EQ(viewModel->review().activeReviewMediaResolution()->url, std::nullopt);

    // An unknown source changes nothing; a selection the transcript no longer has falls back to the first.
    viewModel->review().selectReviewSource(QStringLiteral("audio:unknown"), 1);
    EXPECT_EQ(viewModel->review().selectedReviewSourceID(), sources[2].id);
    // Rewrites the saved transcript without going through the view model and then opens it again,
    // so the selected third source no longer exists in it.
    TranscriptDocument withoutThird = stored();
    withoutThird.reviewMediaSources.removeLast();
    ASSERT_TRUE(store.transcripts().save(withoutThird));
    openFirstSearchResult(QStringLiteral("good morning"));
    viewModel->review().prepareReviewPlayback();
    EXPECT_EQ(viewModel->review().selectedReviewSourceID(), sources[0].id);
    EXPECT_EQ(player.sourceURL(), first);
}

TEST_F(ReviewTest, AnOpenRecordingsTranscriptWithoutSourcesGetsOnePerCandidateSavedAsItsOwn)
{
    const QString folder = media.filePath(QStringLiteral("Weekly"));
    ASSERT_TRUE(writeFileAtomically(folder + QStringLiteral("/mixed.m4a"), "audio"));
    ASSERT_TRUE(writeFileAtomically(folder + QStringLiteral("/Audio Record/audioAna.m4a"), "audio"));
    ASSERT_TRUE(writeFileAtomically(folder + QStringLiteral("/Audio Record/audioBo.m4a"), "audio"));
    const MeetingRecording recording = RecordingFolderParser().recordings(folder).value().value(0);
    TranscriptDocument transcript = TranscriptDocument::fresh(recording, QStringLiteral("[00:00] Ana\nHello."), fixture.now);
    // Written under another title: the review save puts the recording's own back.
    transcript.title = QStringLiteral("Renamed");
    ASSERT_TRUE(store.transcripts().persistAssociatedTranscript(transcript, recording));
    // An hour passes before the recording is opened, so a save that stamped the current time would
    // show in the updatedAt comparison below.
    fixture.now = fixture.now.addSecs(3600);

    openRecordingAndWait(*viewModel, recording);
    const QList<ReviewMediaSource> derived =
        ReviewMediaSource::sources(recording, ReviewMediaSource::Provenance::inferredFromCurrentRecording);
    // Three audio files yield two sources: a source stands for one transcription candidate of the
    // recording, not for one file.
    ASSERT_EQ(derived.size(), 2);
    EXPECT_EQ(shown().reviewMediaSources, derived);
    const TranscriptDocument saved = store.transcripts().load(recording).value().value();
    EXPECT_EQ(saved.reviewMediaSources, derived);
    EXPECT_EQ(saved.updatedAt, transcript.updatedAt) << "deriving sources is no edit";
    EXPECT_EQ(saved.title, QStringLiteral("Weekly"));
    EXPECT_EQ(viewModel->review().selectedReviewSourceID(), derived.first().id);
    // The test never asks for playback to be prepared: opening the recording already selected the
    // first source and loaded its file.
    EXPECT_EQ(player.sourceURL(), recording.transcriptionCandidates().first().path);
}

TEST_F(ReviewTest, ReviewEditsOfTheIncludedSampleGoToTheSampleFile)
{
    TranscriptDocument sample = transcriptOf(QStringLiteral("/samples/Product Planning"), QStringLiteral("Sample"));
    sample.origin = TranscriptDocument::Origin::sample;
    // This path does not go through openSaved(), so savedFile stays empty and the result is read
    // back with loadSample() instead of stored().
    ASSERT_TRUE(store.transcripts().saveSample(sample));
    openFirstSearchResult(QStringLiteral("good morning"));
    player.seek(8);
    viewModel->review().addReviewBookmark();
    viewModel->transcriptSession().finishTypedTextSaving();
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Review bookmark saved"));
    EXPECT_EQ(store.transcripts().loadSample().value().value().reviewBookmarks, shown().reviewBookmarks);
    EXPECT_EQ(store.search().savedTranscriptCount().value(), 0) << "no user transcript was written";
}

TEST_F(ReviewTest, ATranscriptWithoutSourcesOrRecordingHasNothingToPlay)
{
    openSaved();
    player.seek(4);
    viewModel->review().prepareReviewPlayback();
    EXPECT_EQ(viewModel->review().selectedReviewSourceID(), std::nullopt);
    EXPECT_EQ(player.sourceURL(), std::nullopt);
    // With no source at all the position falls from 4 back to 0, whereas a source whose file is
    // missing keeps the time.
    EXPECT_EQ(player.positionSeconds(), 0);
    EXPECT_TRUE(shown().reviewMediaSources.isEmpty());
}

TEST_F(ReviewTest, RelinkingRefusesWhatIsNoLocalMediaFileAndChangesNothing)
{
    openSaved({QStringLiteral("gone.m4a")});
    const TranscriptDocument before = stored();
    const QString text = media.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(writeFileAtomically(text, "Agenda\n"));
    const QString link = media.filePath(QStringLiteral("link.m4a"));
    // The target exists and has a media name, and such a file is accepted when given directly, so
    // what is refused here is the link itself.
    ASSERT_TRUE(QFile::link(mediaFile(QStringLiteral("real.m4a")), link));

    // One case for each reason to refuse: a file that is not media, a folder, a path where nothing
    // exists, and a link.
    for (const QString &refused : {text, media.path(), media.filePath(QStringLiteral("absent.m4a")), link}) {
        // Cleared in each round, or the message from the round before would satisfy the check even
        // if this refusal reported nothing.
        viewModel->statusAlerts().setErrorMessage(std::nullopt);
        EXPECT_FALSE(viewModel->review().relinkActiveReviewMedia(refused)) << refused.toStdString();
        EXPECT_EQ(viewModel->statusAlerts().errorMessage(), refusedMedia) << refused.toStdString();
    }
    // Compares the whole document, so a refusal that only renewed the update time would fail here
    // too.
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(shown().reviewMediaSources, before.reviewMediaSources);
}

TEST_F(ReviewTest, RelinkingToAVideoRepointsTheSourceAndPlaysOnFromTheSamePosition)
{
    openSaved({QStringLiteral("gone.m4a")});
    const ReviewMediaSource before = shown().reviewMediaSources.first();
    const QString video = media.filePath(QStringLiteral("Found Again.mp4"));
    makeSilentVideo(video);
    player.seek(0.5);
    fixture.now = fixture.now.addSecs(300);

    // The chooser asks for media and its answer is relinked.
    fixture.platform->fileAnswers = {video};
    // One answer is queued and this call uses it up, so the second call further down gets none and
    // counts as cancelled.
    viewModel->review().locateReviewMedia();
    ASSERT_EQ(fixture.platform->fileChoosers.size(), 1);
    const WorkspacePlatformPort::MediaChooser &chooser = fixture.platform->fileChoosers.first();
    EXPECT_EQ(chooser.chooser.title, QStringLiteral("Locate Review Media"));
    EXPECT_EQ(chooser.chooser.message, QStringLiteral("Choose the local media file used for this review source."));
    EXPECT_EQ(chooser.chooser.acceptLabel, QStringLiteral("Use Media"));
    for (const char *pattern : {"*.m4a", "*.mp3", "*.wav", "*.mp4", "*.mov"})
        EXPECT_TRUE(chooser.nameFilters.contains(QLatin1String(pattern))) << pattern;
    EXPECT_FALSE(chooser.nameFilters.contains(QStringLiteral("*.txt")));

    const ReviewMediaSource after = shown().reviewMediaSources.first();
    // The id survives the relink, so whatever refers to the source by id, such as the current
    // selection, still finds it. Only the original path and the file name follow the new file.
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.relativePath, before.relativePath);
    EXPECT_EQ(after.originalPath, video);
    EXPECT_EQ(after.fileName, QStringLiteral("Found Again.mp4"));
    // A relink counts as an edit and renews the update time, unlike sources derived when a
    // recording is opened.
    EXPECT_EQ(shown().updatedAt, fixture.now);
    // stored() waits for the write, so the status on the next line is read after the outcome of
    // the save is known.
    EXPECT_EQ(stored(), shown());
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Review media relinked"));
    EXPECT_EQ(player.sourceURL(), video);
    EXPECT_EQ(player.positionSeconds(), 0.5);
    // The inspection finishes some time after the relink, so its result is awaited in the event
    // loop instead of being read at once.
    ASSERT_TRUE(waitUntil([&] { return viewModel->archiveHealth().snapshot().items.size() == 1; }))
        << "the archive health is inspected again";

    // A cancelled chooser changes nothing.
    viewModel->review().locateReviewMedia();
    EXPECT_EQ(fixture.platform->fileChoosers.size(), 2);
    EXPECT_EQ(shown().reviewMediaSources.first(), after);
}

// The chooser opens beside the recording, else where the media was last seen: never in the program's own
// working folder.
TEST_F(ReviewTest, LocateMediaOpensWhereTheMediaMostLikelyIs)
{
    const QString recordingFolder = media.filePath(QStringLiteral("Weekly"));
    // The recording folder is named in the transcript but does not exist yet, and the media's last
    // known place is the Moved folder.
    openSaved({QStringLiteral("Moved/gone.m4a")}, recordingFolder);
    ASSERT_TRUE(QDir().mkpath(media.filePath(QStringLiteral("Moved"))));

    // With no recording folder on disk, the chooser falls back to Moved, the folder of the
    // source's own path.
    viewModel->review().locateReviewMedia();
    // Now both folders exist, and the second call shows that the recording's folder is preferred.
    ASSERT_TRUE(QDir().mkpath(recordingFolder));
    viewModel->review().locateReviewMedia();

    ASSERT_EQ(fixture.platform->fileChoosers.size(), 2);
    EXPECT_EQ(fixture.platform->fileChoosers.at(0).chooser.startFolder, media.filePath(QStringLiteral("Moved")));
    EXPECT_EQ(fixture.platform->fileChoosers.at(1).chooser.startFolder, recordingFolder);
}

TEST_F(ReviewTest, ARelinkThatCannotBeSavedKeepsTheOldLink)
{
    openSaved({QStringLiteral("gone.m4a")});
    // Taken as a copy before the relink, because the shown source changes first and is restored
    // later.
    const ReviewMediaSource before = shown().reviewMediaSources.first();
    breakSaving();
    // Taken at once, and put back once its write has failed.
    EXPECT_TRUE(viewModel->review().relinkActiveReviewMedia(mediaFile(QStringLiteral("found.m4a"))));
    viewModel->transcriptSession().finishTypedTextSaving();
    // A bookmark stays shown when its save fails, but a relink is undone, so the shown source
    // again matches the one that was last saved.
    EXPECT_EQ(shown().reviewMediaSources.first(), before);
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Review changes could not be saved"));
    // The restored link leads to a file that is gone, so the player must not keep the file from
    // the failed relink.
    EXPECT_EQ(player.sourceURL(), std::nullopt);
}

} // namespace
