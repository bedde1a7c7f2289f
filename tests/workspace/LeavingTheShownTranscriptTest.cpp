/*
 * Takes a workspace with imported meetings through the ways of leaving an open transcript, and
 * checks the playback, the media source and the block selection afterwards. The tests of the
 * leaving itself share one path: openSelectAndPlay brings a recording to the playing and selected
 * state, one call or disk change leads away from it, and expectLeft looks at what remains. They
 * need that first step, because a player that never played would pass expectLeft without proving
 * anything. The last test turns to an edit that cannot be written, and checks that navigation
 * waits for the user's answer and that the edit reaches the disk later.
 */
#include "EventLoopWaiting.h"
#include "FailingWrites.h"
#include "FakePlatformPort.h"
#include "RecordingImporting.h"
#include "RecordingListTest.h"
#include "services/SampleArchiveProvider.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/ArchiveScreen.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/SampleArchiveController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/UnsavedWrites.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QDir>
#include <QTest>

#include <qcoro/qcorotask.h>

namespace {

// Every way the shown transcript goes away, or gives way to another recording's, stops its media and forgets
// its selected turns: no sound may go on with no control on screen, and turn numbers of one transcript mean
// other turns in the next.
class LeavingTheShownTranscriptTest : public RecordingListTest {
protected:
    // Both transcripts are on disk before the import, since openSelectAndPlay asserts that opening
    // a recording shows a transcript. The closing assertion makes sure that weekly and monthly are
    // both listed, so no test runs with one of them absent.
    void SetUp() override
    {
        weekly = parsed(folders.meeting(QStringLiteral("Inbox/Weekly"), at(9)));
        monthly = parsed(folders.meeting(QStringLiteral("Inbox/Monthly"), at(10)));
        saveTranscript(weekly);
        saveTranscript(monthly);
        importAndWait(folders.path(QStringLiteral("Inbox")));
        ASSERT_EQ(workspace->recordings().recordingChoices().size(), 2);
    }

    // Opens the recording's transcript, selects its first turn and plays its media.
    void openSelectAndPlay(const MeetingRecording &recording)
    {
        openRecordingAndWait(*workspace, recording);
        ASSERT_TRUE(workspace->shownTranscript().transcript());
        workspace->shownTranscript().toggleTranscriptBlockSelection(0);
        ASSERT_TRUE(player().sourceURL()) << "opening prepares playback";
        player().togglePlayback();
        ASSERT_TRUE(player().isPlaying());
    }

    // The three checks are expectations and not assertions, so one failure still shows the state
    // of the other two. The text in way goes into the failure message and tells apart the several
    // exits of one test.
    void expectLeft(const char *way)
    {
        EXPECT_FALSE(player().isPlaying()) << way;
        EXPECT_EQ(player().sourceURL(), std::nullopt) << way;
        EXPECT_TRUE(workspace->shownTranscript().selectedTranscriptBlockIDs().isEmpty()) << way;
    }

    ReviewPlaybackController &player() { return workspace->playbackController(); }

    // Both are parsed from real folders on disk, so a test can compare their folder paths and also
    // delete a folder to make its recording disappear.
    MeetingRecording weekly;
    MeetingRecording monthly;
};

TEST_F(LeavingTheShownTranscriptTest, GoingBackToTheListOrToAnArchiveScreen)
{
    openSelectAndPlay(weekly);
    workspace->navigation().showArchiveSearch();
    expectLeft("to the archive search");

    openSelectAndPlay(weekly);
    workspace->navigation().showArchiveSearch();
    workspace->navigation().returnToRecordingChoicesFromArchiveSearch();
    // This time a transcript is open when the list is asked for, so the same call that led back
    // from the search screen now has playing media to stop.
    openSelectAndPlay(monthly);
    workspace->navigation().returnToRecordingChoicesFromArchiveSearch();
    expectLeft("back to the list");
    settle();
}

TEST_F(LeavingTheShownTranscriptTest, OpeningAnArchiveResultOfAnotherRecording)
{
    openSelectAndPlay(weekly);
    workspace->archiveSearch().updateArchiveSearchQuery(QStringLiteral("Monthly"));
    ASSERT_TRUE(waitUntil([&] { return !workspace->archiveSearch().archiveSearchResults().isEmpty(); }));
    QCoro::waitFor(
        workspace->archiveSearch().openArchiveSearchResult(workspace->archiveSearch().archiveSearchResults().first()));
    // Proves that the result opened is the other recording; a result that led back to weekly would
    // not test a change of transcript.
    ASSERT_EQ(workspace->shownTranscript().transcript()->recordingFolderPath, monthly.folderPath);
    // The source has to be gone even though a transcript is on screen again: weekly's media must
    // not stay behind under monthly's text.
    expectLeft("to a search result");
}

TEST_F(LeavingTheShownTranscriptTest, AReloadThatNoLongerListsTheOpenRecording)
{
    openSelectAndPlay(weekly);
    // The folder goes from disk without a call to the workspace, so it is the reload below that
    // has to notice that the recording is gone.
    ASSERT_TRUE(QDir(weekly.folderPath).removeRecursively());
    QCoro::waitFor(workspace->recordingImport().loadRememberedRecordingSourcesInBackground(false));
    ASSERT_EQ(workspace->shownTranscript().transcript(), std::nullopt);
    expectLeft("a reload");
}

TEST_F(LeavingTheShownTranscriptTest, ForgettingTheImportedFolders)
{
    openSelectAndPlay(weekly);
    // Forgetting takes effect within the call: the checks follow directly, with no wait between.
    workspace->recordingImport().forgetRecordingSources();
    ASSERT_EQ(workspace->shownTranscript().transcript(), std::nullopt);
    expectLeft("forgetting the folders");
}

TEST_F(LeavingTheShownTranscriptTest, RemovingTheSampleWhileItIsShown)
{
    const MeetingRecording sample = installSample();
    // The sample needs a saved transcript before it is opened, for the same reason as the two
    // meetings in SetUp; the reload after it brings the list up to date with the sample.
    ASSERT_TRUE(workspace->store().transcripts().saveSample(SampleArchiveProvider(fixture.archive).transcript(sample, fixture.now)));
    QCoro::waitFor(workspace->recordingImport().loadRememberedRecordingSourcesInBackground(false));
    openSelectAndPlay(sample);
    removeSampleArchiveAndWait(*workspace);
    ASSERT_EQ(workspace->shownTranscript().transcript(), std::nullopt);
    expectLeft("removing the sample");
}

} // namespace

// Leaving for the other archive list while an edit could not be written asks the user first: staying keeps the edit
// and the list the transcript was opened from; once the disk takes writes again, leaving writes the edit and goes
// without asking.
TEST_F(LeavingTheShownTranscriptTest, AnEditThatCannotBeWrittenHoldsTheArchiveListBackWhileTheUserStays)
{
    workspace->navigation().showArchiveSearch();
    workspace->archiveSearch().updateArchiveSearchQuery(QStringLiteral("Monthly"));
    ASSERT_TRUE(waitUntil([&] { return !workspace->archiveSearch().archiveSearchResults().isEmpty(); }));
    QCoro::waitFor(
        workspace->archiveSearch().openArchiveSearchResult(workspace->archiveSearch().archiveSearchResults().first()));
    ASSERT_EQ(workspace->navigation().archiveScreen(), ArchiveScreen::openedFromSearch);

    // Creating the object does not yet start the part under test: writes fail between stop() and
    // resume(), so the import and the search before it work on a healthy disk.
    FailingWrites failing(FailingWrites::Way::fileSizeLimit, fixture.archive);
    failing.stop();
    workspace->transcriptSession().updateTranscriptBlock(0, QStringLiteral("Budget approved."));
    workspace->transcriptSession().saveTypedTextNow();
    // The failure is reported some time after saveTypedTextNow() returns. Navigating before the
    // write is held as unsaved would test an ordinary save instead.
    ASSERT_TRUE(waitUntil([&] { return workspace->unsavedWrites().holds(UnsavedWrites::Kind::transcript); }));

    fixture.platform->unsavedChangesAnswers = {WorkspacePlatformPort::UnsavedChangesAnswer::stay};
    workspace->navigation().showArchiveHealth();
    ASSERT_TRUE(waitUntil([&] { return fixture.platform->unsavedChangesQuestions.size() == 1; }));
    // Gives a wrong navigation time to happen. Without the pause the next check could pass just
    // because the screen had not changed yet.
    QTest::qWait(100);
    EXPECT_EQ(workspace->navigation().archiveScreen(), ArchiveScreen::openedFromSearch);
    ASSERT_TRUE(workspace->shownTranscript().transcript());
    EXPECT_TRUE(workspace->shownTranscript().transcript()->body.contains(QStringLiteral("Budget approved.")));

    failing.resume();
    workspace->navigation().showArchiveHealth();
    ASSERT_TRUE(waitUntil([&] { return workspace->navigation().isViewingArchiveHealth(); }));
    // Still the one question from the first attempt: the second one wrote the edit and left
    // without asking.
    EXPECT_EQ(fixture.platform->unsavedChangesQuestions.size(), 1);
    EXPECT_FALSE(workspace->unsavedWrites().holds(UnsavedWrites::Kind::transcript));
    // The search opened monthly, so the edit belongs to its transcript. A failed load and an
    // absent transcript both become nullopt here, and the assertion below catches either.
    const std::optional<TranscriptDocument> written = workspace->store().transcripts().load(monthly).value_or(std::nullopt);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->body.contains(QStringLiteral("Budget approved.")));
    // Showing the health screen can leave a refresh running, so the test waits for its end before
    // the fixture is taken down.
    ASSERT_TRUE(waitUntil([&] { return !workspace->archiveHealth().isRefreshing(); }));
}
