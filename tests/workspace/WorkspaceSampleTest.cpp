/*
 * Drives the included sample through opening, resetting and removal in a whole workspace, and
 * checks the list, the shown transcript, the status text and the files that result. Sample
 * operations run on workers and report back through the event loop, so outcomes are checked after
 * a wait, while a few tests act on purpose between the request and its outcome. The stored
 * transcript, read through the store, is compared with the shown one and with one newly made by
 * the provider. The fixture's clock is shared by these helpers, and one test moves it to tell a
 * rewritten transcript from one left alone.
 */
#include "BackgroundWorkWaiting.h"
#include "EventLoopWaiting.h"
#include "MediaFixtures.h"
#include "RecordingImporting.h"
#include "RecordingListTest.h"
#include "services/SampleArchiveProvider.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingsController.h"
#include "workspace/SampleArchiveController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class WorkspaceSampleTest : public RecordingListTest {
protected:
    // Asks the store on each call, so a test sees what was last written there and not what the
    // window shows. A load that fails and a store without a sample both give nullopt.
    std::optional<TranscriptDocument> savedSample() const { return workspace->store().transcripts().loadSample().value_or(std::nullopt); }

    // The user's own work on the sample: an edited turn and a bookmark.
    TranscriptDocument editSavedSample() const
    {
        // The sample must have been opened first: with nothing saved, value() throws.
        TranscriptDocument edited = savedSample().value();
        // The phrase has to occur in the sample's text. If it did not, replace() would change
        // nothing and the body checks could not tell kept work from a fresh transcript.
        edited.body.replace(QStringLiteral("Okay, before we wrap up"), QStringLiteral("Right, before we finish"));
        // Assigning the list drops whatever bookmarks were there, so the saved sample then holds
        // exactly this one.
        edited.reviewBookmarks = {{.id = QUuid::createUuid(), .timeSeconds = 6, .label = QStringLiteral("Plan"),
                                   .note = QString(), .createdAt = fixture.now}};
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return the document. A failed save is recorded and the test runs on.
        EXPECT_TRUE(workspace->store().transcripts().saveSample(edited));
        return edited;
    }

    QString freshBody(const MeetingRecording &sample) const
    {
        // The provider makes the expected text itself, so these tests need not repeat it and still
        // hold when the sample's wording changes.
        return SampleArchiveProvider(fixture.archive).transcript(sample, fixture.now).body;
    }
};

} // namespace

TEST_F(WorkspaceSampleTest, OpeningInstallsTheSampleAndOpensItAndASecondOpeningKeepsTheUsersWork)
{
    openSampleArchiveAndWait(*workspace);

    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Included sample opened"));
    EXPECT_TRUE(workspace->archiveSearch().hasSampleArchive());
    // ASSERT stops the test here, since the next line dereferences the recording.
    ASSERT_TRUE(workspace->recordings().recording());
    EXPECT_EQ(workspace->recordings().recording()->folderName, QStringLiteral("Product Planning"));
    EXPECT_TRUE(workspace->shownTranscript().isSampleTranscript());
    EXPECT_EQ(folderNames(workspace->recordings().recordingChoices()), QStringList{QStringLiteral("Product Planning")});
    ASSERT_TRUE(savedSample());
    EXPECT_EQ(savedSample()->body, freshBody(*workspace->recordings().recording()));

    // The edit goes straight to the store, past the window. The second opening has to read it from
    // there for the shown transcript to match.
    const TranscriptDocument edited = editSavedSample();
    openSampleArchiveAndWait(*workspace);
    EXPECT_EQ(workspace->shownTranscript().transcript()->body, edited.body);
    EXPECT_EQ(workspace->shownTranscript().transcript()->reviewBookmarks, edited.reviewBookmarks);
    // Opening again must find the sample already listed and not add it a second time.
    EXPECT_EQ(workspace->recordings().recordingChoices().size(), 1);
}

TEST_F(WorkspaceSampleTest, NewSampleAudioGetsAFreshTranscriptThatKeepsTheBookmarks)
{
    openSampleArchiveAndWait(*workspace);
    // A copy, because the second opening may replace the recording the controller holds, and
    // freshBody needs this one afterwards.
    const MeetingRecording sample = *workspace->recordings().recording();
    const TranscriptDocument edited = editSavedSample();
    // Appending leaves the existing audio in place and only makes the file six bytes longer. That
    // is enough for the next opening to take the saved transcript as belonging to other audio: the
    // edited body goes, the bookmarks stay.
    QFile audio(sample.assets.first().path);
    ASSERT_TRUE(audio.open(QIODevice::Append));
    audio.write("edited");
    // Closing writes out what QFile still buffers, so the opening below meets the longer file.
    audio.close();

    openSampleArchiveAndWait(*workspace);

    EXPECT_EQ(workspace->shownTranscript().transcript()->body, freshBody(sample));
    EXPECT_EQ(workspace->shownTranscript().transcript()->reviewBookmarks, edited.reviewBookmarks);
    EXPECT_EQ(savedSample()->reviewBookmarks, edited.reviewBookmarks);
}

TEST_F(WorkspaceSampleTest, ASampleTranscriptNamingAnotherFolderIsPointedBackAtTheSample)
{
    openSampleArchiveAndWait(*workspace);
    // Noted before the stored document is changed, as the folder the correction has to bring back.
    const QString sampleFolder = workspace->recordings().recording()->folderPath;
    TranscriptDocument elsewhere = savedSample().value();
    elsewhere.recordingFolderPath = QStringLiteral("/home/someone/Old Archive/Product Planning");
    ASSERT_TRUE(workspace->store().transcripts().saveSample(elsewhere));

    // The clock moves before each opening, so the stored time shows which one wrote. At 14 the
    // path is wrong and gets corrected, which stamps 14; at 15 the path already matches, so the
    // stamp has to remain 14 and not become 15.
    fixture.now = at(14);
    openSampleArchiveAndWait(*workspace);
    EXPECT_EQ(savedSample()->recordingFolderPath, sampleFolder);
    EXPECT_EQ(savedSample()->updatedAt, at(14));

    fixture.now = at(15);
    openSampleArchiveAndWait(*workspace);
    EXPECT_EQ(savedSample()->updatedAt, at(14)) << "a transcript that names the sample already is saved as it is";
}

TEST_F(WorkspaceSampleTest, OpeningTheSampleKeepsAnOpenRecordingThatWasNotListed)
{
    const MeetingRecording standup = parsed(folders.meeting(QStringLiteral("Standup"), at(9)));
    openRecordingAndWait(*workspace, standup);
    // Opening a recording does not list it. This confirms the starting point, without which the
    // test would only show that a listed recording stays listed.
    ASSERT_TRUE(workspace->recordings().recordingChoices().isEmpty());

    openSampleArchiveAndWait(*workspace);

    EXPECT_EQ(folderNames(workspace->recordings().recordingChoices()),
              (QStringList{QStringLiteral("Product Planning"), QStringLiteral("Standup")}));
}

// The list changes on the window's thread from what workers read: listing recordings beside the sample, or
// forgetting the folders, takes the sample as listed and never reads its folder or probes its media there. Its
// audio gone from the disk meanwhile, it stays listed until the next reload reads the folder.
TEST_F(WorkspaceSampleTest, ListingBesideTheSampleTakesItAsListedWithoutReadingItsFolder)
{
    openSampleArchiveAndWait(*workspace);
    const MeetingRecording sample = *workspace->recordings().recording();
    // With the audio moved out, reading the folder again would give a recording without it, which
    // would no longer equal the copy taken above. The equality checks below therefore fail if
    // anything rereads the folder.
    ASSERT_TRUE(QFile::rename(sample.folderPath + QStringLiteral("/Quorvane Sample.m4a"),
                              fixture.archive + QStringLiteral("/aside.m4a")));
    const MeetingRecording standup = parsed(folders.meeting(QStringLiteral("Standup"), at(9)));

    // The sample is not among the recordings passed in, yet it has to stay in the list, ahead of
    // the new one.
    workspace->recordingImport().applyRememberedRecordings({standup}, false);
    EXPECT_EQ(folderNames(workspace->recordings().recordingChoices()),
              (QStringList{QStringLiteral("Product Planning"), QStringLiteral("Standup")}));
    EXPECT_EQ(workspace->recordings().recordingChoices().first(), sample);

    // Forgetting the folders drops Standup, which came from them, and leaves the sample, which did
    // not.
    workspace->recordingImport().forgetRecordingSources();
    EXPECT_EQ(workspace->recordings().recordingChoices(), QList<MeetingRecording>{sample});
}

TEST_F(WorkspaceSampleTest, ResettingGivesTheSampleAFreshTranscriptAndReopensItOnlyWhenItWasOpen)
{
    openSampleArchiveAndWait(*workspace);
    const MeetingRecording sample = *workspace->recordings().recording();
    editSavedSample();
    // Brings the edited transcript from the store into the window, so that the reset has a shown
    // bookmark to clear. Otherwise the empty bookmark list checked later would prove nothing.
    openSampleArchiveAndWait(*workspace);
    ASSERT_FALSE(workspace->shownTranscript().transcript()->reviewBookmarks.isEmpty());

    resetSampleArchiveAndWait(*workspace);
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Included sample reset"));
    // The folder was made anew, so the recording is the new one in the same place.
    ASSERT_TRUE(workspace->recordings().recording());
    EXPECT_EQ(workspace->recordings().recording()->folderPath, sample.folderPath);
    // Compared with the recording now open and not with the earlier copy, which describes the
    // files before the reset.
    EXPECT_EQ(workspace->recordings().recordingChoices(),
              QList<MeetingRecording>{*workspace->recordings().recording()});
    EXPECT_EQ(workspace->shownTranscript().transcript()->body, freshBody(sample));
    EXPECT_TRUE(workspace->shownTranscript().transcript()->reviewBookmarks.isEmpty());
    EXPECT_EQ(savedSample()->body, freshBody(sample));
    EXPECT_TRUE(workspace->archiveSearch().hasSampleArchive());

    // The second half opens another recording before resetting. The sample is renewed and listed
    // first, but the open recording must not give way to it.
    const MeetingRecording standup = parsed(folders.meeting(QStringLiteral("Standup"), at(9)));
    openRecordingAndWait(*workspace, standup);
    resetSampleArchiveAndWait(*workspace);
    EXPECT_EQ(workspace->recordings().recording(), standup);
    EXPECT_EQ(folderNames(workspace->recordings().recordingChoices()).first(), QStringLiteral("Product Planning"));
}

// A key typed into the sample after its reset or removal was asked for, before either is over, is not written:
// it would land over the fresh sample, or bring the removed sample's file back.
TEST_F(WorkspaceSampleTest, AKeyTypedWhileTheSampleIsResetOrRemovedIsNotWrittenOverIt)
{
    // Appends to what the first block shows at that moment, as a key press would, so at least one
    // block must be shown when it is called.
    const auto typeIntoTheFirstTurn = [&] {
        TranscriptSessionController &session = workspace->transcriptSession();
        session.updateTranscriptBlock(0, session.shownBodyBlocks().at(0).text.toString() + QStringLiteral(" typed"));
    };
    openSampleArchiveAndWait(*workspace);
    const MeetingRecording sample = *workspace->recordings().recording();

    // Called directly and not through the waiting helper, so that the typing on the next line
    // falls between the request and its outcome.
    workspace->sampleArchive().resetSampleArchive();
    typeIntoTheFirstTurn();
    // Two waits are needed: the workers finish with the files first, and then the sample is opened
    // again in the window.
    ASSERT_TRUE(waitForBackgroundWork());
    ASSERT_TRUE(waitForOpening(*workspace));
    // Brings any pending write of typed text to its end before the store is read. A write that
    // should have been dropped would otherwise land after the checks and go unnoticed.
    workspace->transcriptSession().finishTypedTextSaving();
    ASSERT_TRUE(savedSample());
    EXPECT_EQ(savedSample()->body, freshBody(sample));
    EXPECT_EQ(workspace->shownTranscript().transcript()->body, freshBody(sample));

    // Typing after the reset is written again.
    typeIntoTheFirstTurn();
    workspace->transcriptSession().finishTypedTextSaving();
    EXPECT_TRUE(savedSample()->body.contains(QStringLiteral(" typed")));

    workspace->sampleArchive().removeSampleArchive();
    typeIntoTheFirstTurn();
    // The sample leaving the list marks the end of the removal. Only then is the typed text
    // flushed, so a late write would bring the file back and be caught below.
    ASSERT_TRUE(waitUntil([&] { return !workspace->recordings().hasIncludedSampleRecording(); }));
    workspace->transcriptSession().finishTypedTextSaving();
    EXPECT_FALSE(savedSample());
}

TEST_F(WorkspaceSampleTest, RemovingTheOnlyRecordingEmptiesTheListAndHidesTheSidebar)
{
    openSampleArchiveAndWait(*workspace);
    // Copied beforehand, because no recording is open after the removal to ask for its folder.
    const QString sampleFolder = workspace->recordings().recording()->folderPath;

    removeSampleArchiveAndWait(*workspace);

    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Included sample removed"));
    EXPECT_TRUE(workspace->recordings().recordingChoices().isEmpty());
    EXPECT_FALSE(workspace->recordings().recording());
    EXPECT_FALSE(workspace->shownTranscript().transcript());
    EXPECT_FALSE(workspace->navigation().isSidebarVisible());
    EXPECT_FALSE(workspace->archiveSearch().hasSampleArchive());
    EXPECT_FALSE(savedSample());
    EXPECT_FALSE(QFileInfo::exists(sampleFolder));
}

TEST_F(WorkspaceSampleTest, RemovingTheSampleChangesTheListOnlyOnceItsFilesAreGone)
{
    openSampleArchiveAndWait(*workspace);
    const QString sampleFolder = workspace->recordings().recording()->folderPath;
    workspace->sampleArchive().removeSampleArchive();
    // No events have been handled since the request, so the list and the shown transcript still
    // have to be as they were.
    EXPECT_TRUE(workspace->recordings().hasIncludedSampleRecording());
    EXPECT_TRUE(workspace->shownTranscript().transcript());
    // The files are checked as soon as the list has changed, with no further wait. If the list
    // changed before the deletion was over, the folder could still be there.
    ASSERT_TRUE(waitUntil([&] { return !workspace->recordings().hasIncludedSampleRecording(); }));
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Included sample removed"));
    EXPECT_FALSE(workspace->shownTranscript().transcript());
    EXPECT_FALSE(savedSample());
    EXPECT_FALSE(QFileInfo::exists(sampleFolder));
}

TEST_F(WorkspaceSampleTest, RemovingBesideOtherRecordingsKeepsTheOpenOne)
{
    folders.meeting(QStringLiteral("Team/Monday"), at(9));
    folders.meeting(QStringLiteral("Team/Tuesday"), at(10));
    importAndWait(folders.path(QStringLiteral("Team")));
    openSampleArchiveAndWait(*workspace);
    ASSERT_EQ(workspace->recordings().recordingChoices().size(), 3);
    // The list runs from newest to oldest, so the last entry is Monday, at 9, behind Tuesday, at
    // 10. With Monday open, falling back to the first remaining recording would show Tuesday and
    // fail the check below.
    openRecordingAndWait(*workspace, workspace->recordings().recordingChoices().last());

    removeSampleArchiveAndWait(*workspace);

    EXPECT_EQ(folderNames(workspace->recordings().recordingChoices()),
              (QStringList{QStringLiteral("Tuesday"), QStringLiteral("Monday")}));
    EXPECT_EQ(workspace->recordings().recording()->folderName, QStringLiteral("Monday"));
    EXPECT_TRUE(workspace->navigation().isSidebarVisible());
    // With other recordings left, the status text gives their count, where removing the only
    // recording reports the removal itself.
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("2 recordings found"));
}

TEST_F(WorkspaceSampleTest, AFailedOpeningOrResetShowsTheErrorAndChangesNothingElse)
{
    // A file where the samples folder belongs: the sample cannot be installed.
    writeTextFile(QDir(fixture.archive).filePath(QStringLiteral("Samples")), "not a folder");
    // Each case pairs a controller method with the status text its failure has to give. The
    // blocked folder stays in place, so both meet the same obstacle.
    const struct {
        void (SampleArchiveController::*operation)();
        QString status;
    } failures[] = {
        {&SampleArchiveController::openSampleArchive, QStringLiteral("Sample could not be opened")},
        {&SampleArchiveController::resetSampleArchive, QStringLiteral("Sample reset failed")},
    };
    for (const auto &failure : failures) {
        SCOPED_TRACE(failure.status.toStdString());
        // Clears the error the previous case left, so the check below can only see one raised by
        // this operation.
        workspace->statusAlerts().setErrorMessage(std::nullopt);
        (workspace->sampleArchive().*failure.operation)();
        // Both change the sample's files on a worker.
        ASSERT_TRUE(waitForBackgroundWork());
        ASSERT_TRUE(waitForOpening(*workspace));
        EXPECT_EQ(workspace->statusAlerts().statusText(), failure.status);
        EXPECT_TRUE(workspace->statusAlerts().errorMessage());
        EXPECT_TRUE(workspace->recordings().recordingChoices().isEmpty());
        EXPECT_FALSE(workspace->archiveSearch().hasSampleArchive());
    }
}

TEST_F(WorkspaceSampleTest, MovingToAnArchiveListWhileTheSampleInstallsListsItWithoutOpeningIt)
{
    workspace->sampleArchive().openSampleArchive();
    // The install is on a worker, and its outcome comes back through the event loop: the move comes first.
    workspace->navigation().showArchiveSearch();

    ASSERT_TRUE(waitUntil([&] { return !workspace->recordings().recordingChoices().isEmpty(); }));
    EXPECT_EQ(folderNames(workspace->recordings().recordingChoices()), QStringList{QStringLiteral("Product Planning")});
    EXPECT_TRUE(workspace->archiveSearch().hasSampleArchive());
    EXPECT_FALSE(workspace->recordings().recording());
    EXPECT_FALSE(workspace->shownTranscript().transcript());
    // An opening still under way could show the sample after these checks, so there must be none.
    EXPECT_FALSE(workspace->recordingOpening().isOpening());
    EXPECT_NE(workspace->statusAlerts().statusText(), QStringLiteral("Included sample opened"));
}
