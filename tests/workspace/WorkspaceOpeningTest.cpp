/*
 * Tests what opening a recording does to the status line, the shown transcript, the player, the
 * recording's status and the files in the archive. A typical test makes a folder, parses it into a
 * recording, saves a transcript for it, opens it and compares what the workspace shows with what
 * the store holds. Some effects, such as the stored status, come from workers after the opening
 * has ended, so tests wait for background work before they read them. The clock is the fixture's
 * own, which lets a changed update time reveal whether a transcript was saved again.
 */
#include "BackgroundWorkWaiting.h"
#include "EventLoopWaiting.h"
#include "FakePlatformPort.h"
#include "FakeReviewMediaPlayer.h"
#include "HeldFile.h"
#include "MediaFixtures.h"
#include "RecordingImporting.h"
#include "RecordingListTest.h"
#include "StatusLineReading.h"
#include "TranscriptBuilders.h"
#include "services/SampleArchiveProvider.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptSearch.h"
#include "services/TranscriptSearchIndex.h"
#include "workspace/ArchiveScreen.h"
#include "workspace/ExistingTranscriptIntakeController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewController.h"
#include "workspace/ReviewPlaybackController.h"

#include "platform/FileContents.h"
#include "services/ExistingTranscriptImporter.h"
#include "services/SourceArtifactParser.h"
#include "services/TranscriptStore.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>

#include <chrono>
#include <thread>

namespace {

// Ends with a single newline, so a test can append another newline and a second cue: the two
// newlines make the blank line that separates cues.
const QByteArray captions = "WEBVTT\n\n00:00:00.000 --> 00:00:02.000\nAlice: Good morning, everyone.\n";
const QByteArray chat = "09:00:01 From Alice to Everyone: Let us begin.\n";

// What the refresh of a transcript's snapshots decides on: which file, its bytes, the rules that read it and
// where it was found. Dates are left out: the stored form keeps them to the second.
QStringList snapshotSummary(const QList<SourceArtifact> &snapshots)
{
    // The summaries keep the order of the snapshots, so comparing two of them also compares order.
    // An entry reads like "Review.vtt", the hash, "v2" and the full path.
    QStringList summary;
    for (const SourceArtifact &snapshot : snapshots)
        summary.append(QStringLiteral("%1 %2 v%3 %4")
                           .arg(snapshot.relativePath, snapshot.sha256)
                           .arg(snapshot.parserVersion)
                           .arg(snapshot.originalPath));
    return summary;
}

class WorkspaceOpeningTest : public RecordingListTest {
protected:
    // Reads the archive and not the shown copy, so a test can tell what was saved from what is on
    // screen. A failed load and an absent transcript both come back empty; a test that needs the
    // error calls load itself.
    std::optional<TranscriptDocument> storedTranscript(const MeetingRecording &recording) const
    {
        return workspace->store().transcripts().load(recording).value_or(std::nullopt);
    }

    // Saves a transcript the test has prepared itself. Declaring this overload hides the base
    // class's functions of the same name, hence the using declaration below it.
    void saveTranscript(const MeetingRecording &recording, const TranscriptDocument &transcript) const
    {
        // A failed assertion leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(workspace->store().transcripts().persistAssociatedTranscript(transcript, recording));
    }

    using RecordingListTest::saveTranscript;
};

} // namespace

TEST_F(WorkspaceOpeningTest, ARecordingWithoutTranscriptCountsItsFilesAndLooksForOnesToPromote)
{
    const MeetingRecording solo = parsed(folders.meeting(QStringLiteral("Solo"), at(9)));
    openRecordingAndWait(*workspace, solo);
    // The status in memory can be checked straight after opening, but the index entry read below
    // is written in the background.
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("1 recording file indexed"));
    EXPECT_FALSE(workspace->shownTranscript().transcript());
    EXPECT_EQ(workspace->recordings().recordingStatuses().value(solo.recordingID()), RecordingStatus::notTranscribed);
    EXPECT_EQ(workspace->store().recordingIndex().recordingIndexEntry(solo).value()->status, RecordingStatus::notTranscribed);

    const MeetingRecording team = parsed(folders.meeting(QStringLiteral("Team Sync"), at(10),
                                                         {{QStringLiteral("Team Sync.vtt"), captions},
                                                          {QStringLiteral("chat.txt"), chat}}));
    // Taken before the opening, so that the search for files to promote can't finish before the
    // test has seen it running. The release has to come before the wait for its end.
    HeldWorkers workers;
    openRecordingAndWait(*workspace, team);
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("3 recording files indexed"));
    EXPECT_TRUE(workspace->existingTranscriptIntake().isDiscovering());
    workers.release();
    ASSERT_TRUE(waitUntil([&] { return !workspace->existingTranscriptIntake().isDiscovering(); }));
    // Of the three files indexed, the recording, the captions and the chat, only the captions are
    // offered as a transcript.
    ASSERT_EQ(workspace->existingTranscriptIntake().candidates().size(), 1);
    EXPECT_EQ(workspace->existingTranscriptIntake().candidates().first().originalFileName,
              QStringLiteral("Team Sync.vtt"));
}

TEST_F(WorkspaceOpeningTest, ASavedTranscriptIsShownWithItsMediaReadyToPlay)
{
    const QString folder = folders.meeting(QStringLiteral("Retro"), at(9));
    const MeetingRecording retro = parsed(folder);
    saveTranscript(retro);

    openRecordingAndWait(*workspace, retro);

    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Saved transcript loaded"));
    ASSERT_TRUE(workspace->shownTranscript().transcript());
    EXPECT_EQ(workspace->shownTranscript().transcript()->body, transcriptOf(folder, QStringLiteral("Retro")).body);
    EXPECT_EQ(workspace->recordings().recordingStatuses().value(retro.recordingID()), RecordingStatus::transcriptSaved);
    // The status is written by a worker.
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(workspace->store().recordingIndex().recordingIndexEntry(retro).value()->status, RecordingStatus::transcriptSaved);
    // With a transcript already saved there is nothing to promote, so no search is started.
    EXPECT_FALSE(workspace->existingTranscriptIntake().isDiscovering());
    ASSERT_EQ(workspace->shownTranscript().transcript()->reviewMediaSources.size(), 1);
    EXPECT_EQ(workspace->review().selectedReviewSourceID(),
              workspace->shownTranscript().transcript()->reviewMediaSources.first().id);
    // Playback is never started here: opening alone has to select the first source and give its
    // file to a player.
    ASSERT_TRUE(fixture.players.latest());
    EXPECT_EQ(fixture.players.latest()->filePath, folder + QStringLiteral("/Retro.m4a"));
}

TEST_F(WorkspaceOpeningTest, APromotedTranscriptSaysWhetherItsTimestampsCanBeFollowed)
{
    const struct {
        QString file;
        QByteArray contents;
        QString status;
    } cases[] = {
        {QStringLiteral("Timed.vtt"), captions, QStringLiteral("Imported transcript loaded with timestamps")},
        {QStringLiteral("notes.txt"), "Alice opened the meeting.\nBob agreed.\n",
         QStringLiteral("Imported transcript loaded · timestamp seeking unavailable")},
    };
    for (const auto &promoted : cases) {
        SCOPED_TRACE(promoted.file.toStdString());
        // Takes the part before the first dot, so "Timed.vtt" gives a folder named "Timed". Each
        // case thereby gets a folder and a recording of its own.
        const QString name = promoted.file.section(QLatin1Char('.'), 0, 0);
        const MeetingRecording recording =
            parsed(folders.meeting(QStringLiteral("Meetings/") + name, at(9), {{promoted.file, promoted.contents}}));
        // The promotion is done directly with the importer, and only its saved result goes through
        // the workspace. The status text therefore has to be worked out from the stored
        // transcript, not from a promotion the workspace remembers.
        const ExistingTranscriptImporter importer;
        const QList<SourceArtifact> candidates = importer.discoverCandidates(recording);
        ASSERT_EQ(candidates.size(), 1);
        saveTranscript(recording, importer.makeTranscript(candidates.first(), recording, fixture.now).value());

        openRecordingAndWait(*workspace, recording);
        EXPECT_EQ(workspace->statusAlerts().statusText(), promoted.status);
    }
}

TEST_F(WorkspaceOpeningTest, AnUnreadableTranscriptIsReportedAndItsRecordingStaysOpen)
{
    const MeetingRecording retro = parsed(folders.meeting(QStringLiteral("Retro"), at(9)));
    saveTranscript(retro);
    const QString file = workspace->store().transcripts().savedTranscriptURL(retro).value().value();
    // JSON cut off after a key. The file stays where the store looks for it, so the load finds it
    // and fails on its contents instead of reporting that no transcript exists.
    writeTextFile(file, "{ \"schemaVersion\": ");
    // Loaded once directly to learn the message. The same text must then turn up in the alert, in
    // the status detail in memory and in the stored index entry.
    const QString reason = workspace->store().transcripts().load(retro).error().message;

    openRecordingAndWait(*workspace, retro);

    EXPECT_EQ(workspace->statusAlerts().errorMessage(), reason);
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Saved transcript could not be loaded"));
    EXPECT_FALSE(workspace->shownTranscript().transcript());
    EXPECT_EQ(workspace->recordings().recording(), retro);
    EXPECT_EQ(workspace->recordings().recordingStatuses().value(retro.recordingID()), RecordingStatus::needsAttention);
    EXPECT_EQ(workspace->recordings().recordingStatusDetails().value(retro.recordingID()), reason);
    // The checks above read the workspace's own state; the stored entry is ready only once the
    // workers are done.
    ASSERT_TRUE(waitForBackgroundWork());
    const RecordingIndexEntry stored = workspace->store().recordingIndex().recordingIndexEntry(retro).value().value();
    EXPECT_EQ(stored.status, RecordingStatus::needsAttention);
    EXPECT_EQ(stored.statusDetail, reason);
    EXPECT_FALSE(workspace->existingTranscriptIntake().isDiscovering()) << "no search for files to promote";
    EXPECT_FALSE(fixture.players.latest()) << "nothing to play";
}

// A transcript larger than the bound is refused unread, with the reason, as an unreadable one is; one within it
// opens as ever. The bound is small here, so that a few kilobytes of text cross it.
TEST_F(WorkspaceOpeningTest, ATranscriptTooLargeToOpenIsRefusedWithTheReasonAndLeftUnchanged)
{
    constexpr qint64 bound = 4096;
    const MeetingRecording standup = parsed(folders.meeting(QStringLiteral("Standup"), at(9)));
    const MeetingRecording offsite = parsed(folders.meeting(QStringLiteral("Offsite"), at(10)));
    saveTranscript(standup);
    TranscriptDocument longer = transcriptOf(offsite.folderPath, offsite.folderName);
    // The sentence has 26 characters, so 400 of them make 10,400 bytes, well over the bound of
    // 4096 whatever the rest of the document adds.
    longer.body = QStringLiteral("[00:00] Speaker 1\n") + QStringLiteral("The offsite moves to May. ").repeated(400);
    saveTranscript(offsite, longer);
    const QString file = workspace->store().transcripts().savedTranscriptURL(offsite).value().value();
    ASSERT_GT(QFileInfo(file).size(), bound);
    // Kept from before the opening, to be compared with the file once everything has settled.
    const QByteArray bytes = readFileContents(file).value();
    // The bound is handed over when a workspace is made, so a second one replaces the fixture's.
    // Both transcripts were saved through the first and are found again because they are on disk.
    WorkspaceCollaborators collaborators = fixture.collaborators();
    collaborators.largestOpenedTranscriptSize = bound;
    workspace = makeWorkspace(std::move(collaborators));

    // Opened first so that a transcript is on screen when the other is refused. The refusal then
    // has to clear it, not merely show nothing new.
    openRecordingAndWait(*workspace, standup);
    ASSERT_TRUE(workspace->shownTranscript().transcript());
    openRecordingAndWait(*workspace, offsite);

    const QString refusal = expectRefusedAsTooLarge(workspace->statusAlerts(), bound, file);
    EXPECT_FALSE(workspace->shownTranscript().transcript());
    EXPECT_EQ(workspace->recordings().recording(), offsite);
    EXPECT_EQ(workspace->recordings().recordingStatusDetails().value(offsite.recordingID()), refusal);
    // Gives a late write by a worker the chance to happen before the bytes are compared.
    settle();
    EXPECT_EQ(readFileContents(file).value(), bytes) << "the refused file was changed";
}

// Going to an archive list while a recording's long transcript is still read drops the read: the list is where the
// user went, and the transcript must not show up there later with no recording open.
TEST_F(WorkspaceOpeningTest, ATranscriptStillBeingReadWhenTheUserGoesToAnArchiveListNeverShows)
{
    const MeetingRecording offsite = parsed(folders.meeting(QStringLiteral("Offsite"), at(9)));
    TranscriptDocument longTranscript = transcriptOf(offsite.folderPath, offsite.folderName);
    longTranscript.body.clear();
    // Only the length matters: the read must still be going on when the test leaves for a list.
    // The minutes wrap after an hour, so turn 3725 is written as "[02:05] Speaker 3": 62 minutes
    // become 2, 5 seconds remain, and 3725 % 3 + 1 is 3.
    for (int turn = 0; turn < 20000; ++turn)
        longTranscript.body += QStringLiteral("[%1:%2] Speaker %3\nThe offsite moves to May, and the budget with it.\n\n")
                                   .arg(turn / 60 % 60, 2, 10, QLatin1Char('0'))
                                   .arg(turn % 60, 2, 10, QLatin1Char('0'))
                                   .arg(turn % 3 + 1);
    saveTranscript(offsite, longTranscript);

    const struct {
        const char *name;
        void (WorkspaceNavigationController::*go)();
        ArchiveScreen screen;
    } lists[] = {
        {"search", &WorkspaceNavigationController::showArchiveSearch, ArchiveScreen::search},
        {"health", &WorkspaceNavigationController::showArchiveHealth, ArchiveScreen::health},
    };
    for (const auto &list : lists) {
        SCOPED_TRACE(list.name);
        // Selected without waiting, unlike in the other tests, because the read has to be left
        // unfinished.
        workspace->recordingOpening().selectRecording(offsite);
        // Stops the test if the read has already ended, since there would then be nothing to drop
        // and the checks below would pass for no reason.
        ASSERT_TRUE(workspace->recordingOpening().isOpening());
        (workspace->navigation().*list.go)();
        // Checked before the event loop runs again: going to the list has to end the opening
        // within the call itself.
        EXPECT_FALSE(workspace->recordingOpening().isOpening());
        // Lets whatever is left of the read arrive, so the checks below would catch a result that
        // was delivered late.
        settle();

        EXPECT_EQ(workspace->navigation().archiveScreen(), list.screen);
        EXPECT_FALSE(workspace->recordings().recording());
        EXPECT_FALSE(workspace->shownTranscript().transcript());
        EXPECT_NE(workspace->statusAlerts().statusText(), QStringLiteral("Saved transcript loaded"));
    }

    // Opened again from the list, it shows as ever.
    openRecordingAndWait(*workspace, offsite);
    EXPECT_EQ(workspace->recordings().recording(), offsite);
    ASSERT_TRUE(workspace->shownTranscript().transcript());
    EXPECT_EQ(workspace->shownTranscript().transcript()->body, storedTranscript(offsite).value().body);
    // Opening a recording also leaves the archive list, which was still on screen after the last
    // case.
    EXPECT_EQ(workspace->navigation().archiveScreen(), ArchiveScreen::none);
}

TEST_F(WorkspaceOpeningTest, TheSampleShowsItsTranscriptOrSaysItIsMissingWithoutAStoredStatus)
{
    const MeetingRecording sample = installSample();

    // The sample has been installed without its transcript, so this first opening has to report it
    // missing. The second, after the transcript is saved, shows that the earlier result isn't held
    // on to.
    openRecordingAndWait(*workspace, sample);
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Included sample transcript is missing"));
    EXPECT_FALSE(workspace->shownTranscript().transcript());
    EXPECT_EQ(workspace->recordings().recordingStatuses().value(sample.recordingID()), RecordingStatus::needsAttention);

    ASSERT_TRUE(workspace->store().transcripts().saveSample(SampleArchiveProvider(fixture.archive).transcript(sample, fixture.now)));
    openRecordingAndWait(*workspace, sample);
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Included sample loaded"));
    ASSERT_TRUE(workspace->shownTranscript().transcript());
    EXPECT_EQ(workspace->shownTranscript().transcript()->origin, TranscriptDocument::Origin::sample);
    // The sample's status lives only in the workspace's memory: it is present here while the
    // index, checked next, has no entry.
    EXPECT_EQ(workspace->recordings().recordingStatuses().value(sample.recordingID()),
              RecordingStatus::transcriptSaved);
    EXPECT_FALSE(workspace->store().recordingIndex().recordingIndexEntry(sample).value()) << "the sample's status is never stored";
    ASSERT_TRUE(fixture.players.latest());
    EXPECT_EQ(fixture.players.latest()->filePath, sample.assets.first().path);
}

TEST_F(WorkspaceOpeningTest, OpeningTakesInNewSupportingFilesOnceAndKeepsAChangedFileAsSnapshotted)
{
    const QString folder = folders.meeting(QStringLiteral("Review"), at(9), {{QStringLiteral("Review.vtt"), captions}});
    const QDateTime madeAt = at(10);
    TranscriptDocument transcript = transcriptOf(folder, QStringLiteral("Review"), madeAt);
    // Snapshotted while the captions are the only supporting file. The chat is written after the
    // transcript is saved, which makes it new to the opening.
    transcript.sourceArtifacts = SourceArtifactParser().snapshotArtifacts(parsed(folder), madeAt);
    ASSERT_EQ(transcript.sourceArtifacts.size(), 1);
    // Made by older parsing rules: the unchanged file is snapshotted again.
    transcript.sourceArtifacts.first().parserVersion = 2;
    saveTranscript(parsed(folder), transcript);

    writeTextFile(folder + QStringLiteral("/chat.txt"), chat);
    // Parsed again because the recording must list the chat file that has just been added.
    const MeetingRecording withChat = parsed(folder);
    // Later than the hour 10 at which the transcript was made, so an update time of 12 proves that
    // this opening saved it.
    fixture.now = at(12);
    openRecordingAndWait(*workspace, withChat);

    ASSERT_TRUE(workspace->shownTranscript().transcript());
    // A copy, not a reference: it is compared with later openings, each of which replaces the
    // shown transcript.
    const QList<SourceArtifact> refreshed = workspace->shownTranscript().transcript()->sourceArtifacts;
    ASSERT_EQ(refreshed.size(), 2);
    EXPECT_EQ(refreshed[0].relativePath, QStringLiteral("chat.txt"));
    EXPECT_EQ(refreshed[1].relativePath, QStringLiteral("Review.vtt"));
    EXPECT_EQ(refreshed[1].parserVersion, SourceArtifact::currentParserVersion);
    EXPECT_EQ(workspace->shownTranscript().transcript()->updatedAt, at(12));
    // Compared by summary because stored dates lose their fractions of a second, which would make
    // equal snapshots look different.
    EXPECT_EQ(snapshotSummary(storedTranscript(withChat)->sourceArtifacts), snapshotSummary(refreshed));
    EXPECT_EQ(storedTranscript(withChat)->updatedAt, at(12));

    // Nothing new: nothing is saved.
    fixture.now = at(13);
    openRecordingAndWait(*workspace, withChat);
    // A save would have stamped the hour 13, so finding 12 shows that the file was left as it was.
    EXPECT_EQ(storedTranscript(withChat)->updatedAt, at(12));

    // A file changed since its snapshot keeps the snapshot of what the transcript was made with.
    writeTextFile(folder + QStringLiteral("/Review.vtt"), captions + "\n00:00:03.000 --> 00:00:04.000\nBob: Later.\n");
    // The contents and so the hash of the captions now differ from the snapshot. The clock still
    // stands at 13, so another save would show in the update time below.
    openRecordingAndWait(*workspace, parsed(folder));
    EXPECT_EQ(snapshotSummary(workspace->shownTranscript().transcript()->sourceArtifacts), snapshotSummary(refreshed));
    EXPECT_EQ(storedTranscript(withChat)->updatedAt, at(12));
}

TEST_F(WorkspaceOpeningTest, OpeningAMovedFolderPointsEverySnapshotAtItsNewPlace)
{
    const QString before =
        folders.meeting(QStringLiteral("Old/Planning"), at(9), {{QStringLiteral("Planning.vtt"), captions}});
    TranscriptDocument transcript = transcriptOf(before, QStringLiteral("Planning"), at(10));
    // These snapshots record full paths under "Old", which stop being true once the folder is
    // renamed.
    transcript.sourceArtifacts = SourceArtifactParser().snapshotArtifacts(parsed(before), at(10));
    saveTranscript(parsed(before), transcript);

    // Renaming doesn't create the parent of the target folder, so it has to exist first.
    ASSERT_TRUE(QDir().mkpath(folders.path(QStringLiteral("New"))));
    const QString after = folders.path(QStringLiteral("New/Planning"));
    ASSERT_TRUE(QDir().rename(before, after));
    const MeetingRecording moved = parsed(after);
    fixture.now = at(12);
    // The transcript was saved for the folder's old place and must be found for the new one. The
    // file's contents haven't changed; only the recorded path gives the opening a reason to save.
    openRecordingAndWait(*workspace, moved);

    ASSERT_TRUE(workspace->shownTranscript().transcript());
    ASSERT_EQ(workspace->shownTranscript().transcript()->sourceArtifacts.size(), 1);
    EXPECT_EQ(workspace->shownTranscript().transcript()->sourceArtifacts.first().originalPath,
              after + QStringLiteral("/Planning.vtt"));
    // Checks the stored copy as well, so that correcting the paths on screen alone isn't enough.
    EXPECT_EQ(snapshotSummary(storedTranscript(moved)->sourceArtifacts),
              snapshotSummary(workspace->shownTranscript().transcript()->sourceArtifacts));
    EXPECT_EQ(storedTranscript(moved)->updatedAt, at(12));
}

TEST_F(WorkspaceOpeningTest, OpeningAnotherRecordingStopsThePlayback)
{
    const MeetingRecording retro = parsed(folders.meeting(QStringLiteral("Retro"), at(9)));
    saveTranscript(retro);
    openRecordingAndWait(*workspace, retro);
    workspace->playbackController().togglePlayback();
    // Makes sure something is playing, as the checks below would otherwise hold without anything
    // having been stopped.
    ASSERT_TRUE(workspace->playbackController().isPlaying());

    // Standup has no transcript, so no source of its own takes the place of the old one. Player
    // source and selection must both end up empty.
    openRecordingAndWait(*workspace, parsed(folders.meeting(QStringLiteral("Standup"), at(10))));

    EXPECT_FALSE(workspace->playbackController().isPlaying());
    EXPECT_FALSE(workspace->playbackController().sourceURL());
    EXPECT_FALSE(workspace->review().selectedReviewSourceID());
}

TEST_F(WorkspaceOpeningTest, RevealShowsTheFileToTranscribeOrElseOpensTheFolder)
{
    const QString folder = folders.meeting(QStringLiteral("Retro"), at(9));
    const MeetingRecording retro = parsed(folder);

    workspace->recordingOpening().revealInFinder(retro);
    EXPECT_EQ(fixture.platform->revealedFiles, QStringList{folder + QStringLiteral("/Retro.m4a")});

    // The recording value still lists the deleted file, so the second call has to look at the disk
    // to know that it should open the folder instead.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/Retro.m4a")));
    workspace->recordingOpening().revealInFinder(retro);
    EXPECT_EQ(fixture.platform->openedPaths, QStringList{folder});
    // Still the one reveal from the first call: opening the folder replaces revealing the file and
    // doesn't come on top of it.
    EXPECT_EQ(fixture.platform->revealedFiles.size(), 1);
}

// A first start reads every transcript into the search index. Opening a recording meanwhile shows its transcript
// as soon as it is read, and the rewrite its older document needs waits neither for that build nor on the
// window's thread. A file in the archive whose opens wait holds the build inside its reading, until the test lets
// it go when it is done, or after a while, should the opening wait for the build.
TEST_F(WorkspaceOpeningTest, OpeningDuringTheFirstIndexBuildShowsTheTranscriptAtOnceAndRewritesItLater)
{
    const MeetingRecording retro = parsed(folders.meeting(QStringLiteral("Retro"), at(9)));
    TranscriptDocument older = transcriptOf(retro.folderPath, retro.folderName);
    // Older than the current version, so that opening has to raise the document and write it back.
    older.schemaVersion = 8;
    const QString transcriptFile = workspace->store().transcripts().persistAssociatedTranscript(older, retro).value();
    // Placed beside the saved transcript, where the build comes across it while reading the
    // archive. The hold ends by itself after five seconds.
    HeldFile held(QFileInfo(transcriptFile).dir().filePath(QStringLiteral("held.quorvane.json")), std::chrono::seconds(5));
    ASSERT_TRUE(held.isMade());

    // A copy of the store, so that the build's thread and the check for its progress don't go
    // through the workspace the test is using.
    const TranscriptStore store = workspace->store();
    // The count itself is of no interest; asking for it starts the build. It runs on its own
    // thread because the call is held up with the build.
    std::thread build([store] { (void)store.search().savedTranscriptCount(); });
    // However the test ends, nothing is left waiting on the held file.
    const auto stopHolding = qScopeGuard([&] {
        held.release();
        build.join();
        EXPECT_TRUE(waitForBackgroundWork());
    });
    // Without this the opening could be over before the build has begun, and the times would say
    // nothing about waiting for it.
    ASSERT_TRUE(waitUntil([&] { return store.search().isSearchIndexBuilding(); }));

    QElapsedTimer opening;
    opening.start();
    workspace->recordingOpening().selectRecording(retro);
    // Taken as soon as the call returns, which measures how long the window's thread itself was
    // kept busy. The time after the wait covers the reading as well.
    const qint64 selected = opening.elapsed();
    // Kept and asserted only further down, so that the time is taken and the file released first
    // whatever the outcome.
    const bool opened = waitForOpening(*workspace);
    const qint64 shown = opening.elapsed();
    held.release();

    // Both limits lie well below the five seconds of the hold, so an opening that waited for the
    // build would exceed them, while a slow machine still has room.
    EXPECT_LT(selected, 1000) << "opening waited for the build";
    ASSERT_TRUE(opened);
    EXPECT_LT(shown, 2000) << "the transcript was shown only after the build";
    ASSERT_TRUE(workspace->shownTranscript().transcript());
    // The shown copy is already raised to the current version, whether or not the file has been
    // rewritten yet.
    EXPECT_EQ(workspace->shownTranscript().transcript()->schemaVersion, TranscriptDocument::currentSchemaVersion);
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Saved transcript loaded"));
    // Reads the file itself and tries again until it is current, since the rewrite happens in the
    // background. A read that fails counts as not yet written.
    EXPECT_TRUE(waitUntil([&] {
        const Result<TranscriptDocument> stored = readTranscriptDocument(transcriptFile);
        return stored && stored->schemaVersion == TranscriptDocument::currentSchemaVersion;
    })) << "the raised document was written back";
}
