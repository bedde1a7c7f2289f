#include "ArchiveSearchReading.h"
#include "EventLoopWaiting.h"
#include "NavigationReading.h"
#include "RecordingImporting.h"
#include "RecordingListTest.h"
#include "RecordingsReading.h"
#include "ShownTranscriptReading.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/ReviewPlaybackController.h"

#include <QDir>

#include <qcoro/qcorotask.h>

namespace {

// Every way the shown transcript goes away, or gives way to another recording's, stops its media and forgets
// its selected turns: no sound may go on with no control on screen, and turn numbers of one transcript mean
// other turns in the next.
class LeavingTheShownTranscriptTest : public RecordingListTest {
protected:
    void SetUp() override
    {
        weekly = parsed(folders.meeting(QStringLiteral("Inbox/Weekly"), at(9)));
        monthly = parsed(folders.meeting(QStringLiteral("Inbox/Monthly"), at(10)));
        saveTranscript(weekly);
        saveTranscript(monthly);
        importAndWait(folders.path(QStringLiteral("Inbox")));
        ASSERT_EQ(recordingChoices(*viewModel).size(), 2);
    }

    // Opens the recording's transcript, selects its first turn and plays its media.
    void openSelectAndPlay(const MeetingRecording &recording)
    {
        openRecordingAndWait(*viewModel, recording);
        ASSERT_TRUE(shownTranscript(*viewModel));
        toggleTranscriptBlockSelection(*viewModel, 0);
        ASSERT_TRUE(player().sourceURL()) << "opening prepares playback";
        player().togglePlayback();
        ASSERT_TRUE(player().isPlaying());
    }

    void expectLeft(const char *way)
    {
        EXPECT_FALSE(player().isPlaying()) << way;
        EXPECT_EQ(player().sourceURL(), std::nullopt) << way;
        EXPECT_TRUE(selectedTranscriptBlockIDs(*viewModel).isEmpty()) << way;
    }

    ReviewPlaybackController &player() { return viewModel->playbackController(); }

    MeetingRecording weekly;
    MeetingRecording monthly;
};

TEST_F(LeavingTheShownTranscriptTest, GoingBackToTheListOrToAnArchiveScreen)
{
    openSelectAndPlay(weekly);
    showArchiveSearch(*viewModel);
    expectLeft("to the archive search");

    openSelectAndPlay(weekly);
    showArchiveSearch(*viewModel);
    returnToRecordingChoicesFromArchiveSearch(*viewModel);
    openSelectAndPlay(monthly);
    returnToRecordingChoicesFromArchiveSearch(*viewModel);
    expectLeft("back to the list");
    settle();
}

TEST_F(LeavingTheShownTranscriptTest, OpeningAnArchiveResultOfAnotherRecording)
{
    openSelectAndPlay(weekly);
    updateArchiveSearchQuery(*viewModel, QStringLiteral("Monthly"));
    ASSERT_TRUE(waitUntil([&] { return !archiveSearchResults(*viewModel).isEmpty(); }));
    QCoro::waitFor(openArchiveSearchResult(*viewModel, archiveSearchResults(*viewModel).first()));
    ASSERT_EQ(shownTranscript(*viewModel)->recordingFolderPath, monthly.folderPath);
    expectLeft("to a search result");
}

TEST_F(LeavingTheShownTranscriptTest, AReloadThatNoLongerListsTheOpenRecording)
{
    openSelectAndPlay(weekly);
    ASSERT_TRUE(QDir(weekly.folderPath).removeRecursively());
    QCoro::waitFor(loadRememberedRecordingSourcesInBackground(*viewModel, false));
    ASSERT_EQ(shownTranscript(*viewModel), std::nullopt);
    expectLeft("a reload");
}

TEST_F(LeavingTheShownTranscriptTest, ForgettingTheImportedFolders)
{
    openSelectAndPlay(weekly);
    forgetRecordingSources(*viewModel);
    ASSERT_EQ(shownTranscript(*viewModel), std::nullopt);
    expectLeft("forgetting the folders");
}

TEST_F(LeavingTheShownTranscriptTest, RemovingTheSampleWhileItIsShown)
{
    const MeetingRecording sample = installSample();
    ASSERT_TRUE(viewModel->store().transcripts().saveSample(SampleArchiveProvider(fixture.archive).transcript(sample, fixture.now)));
    QCoro::waitFor(loadRememberedRecordingSourcesInBackground(*viewModel, false));
    openSelectAndPlay(sample);
    viewModel->removeSampleArchive();
    ASSERT_EQ(shownTranscript(*viewModel), std::nullopt);
    expectLeft("removing the sample");
}

} // namespace
