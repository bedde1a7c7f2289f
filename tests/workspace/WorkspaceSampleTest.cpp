#include "BackgroundWorkWaiting.h"
#include "MediaFixtures.h"
#include "RecordingImporting.h"
#include "RecordingListTest.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingsController.h"
#include "workspace/SampleArchiveController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class WorkspaceSampleTest : public RecordingListTest {
protected:
    std::optional<TranscriptDocument> savedSample() const { return viewModel->store().transcripts().loadSample().value_or(std::nullopt); }

    // The user's own work on the sample: an edited turn and a bookmark.
    TranscriptDocument editSavedSample() const
    {
        TranscriptDocument edited = savedSample().value();
        edited.body.replace(QStringLiteral("Okay, before we wrap up"), QStringLiteral("Right, before we finish"));
        edited.reviewBookmarks = {{.id = QUuid::createUuid(), .timeSeconds = 6, .label = QStringLiteral("Plan"),
                                   .note = QString(), .createdAt = fixture.now}};
        EXPECT_TRUE(viewModel->store().transcripts().saveSample(edited));
        return edited;
    }

    QString freshBody(const MeetingRecording &sample) const
    {
        return SampleArchiveProvider(fixture.archive).transcript(sample, fixture.now).body;
    }
};

} // namespace

TEST_F(WorkspaceSampleTest, OpeningInstallsTheSampleAndOpensItAndASecondOpeningKeepsTheUsersWork)
{
    openSampleArchiveAndWait(*viewModel);

    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Included sample opened"));
    EXPECT_TRUE(viewModel->archiveSearch().hasSampleArchive());
    ASSERT_TRUE(viewModel->recordings().recording());
    EXPECT_EQ(viewModel->recordings().recording()->folderName, QStringLiteral("Product Planning"));
    EXPECT_TRUE(viewModel->shownTranscript().isSampleTranscript());
    EXPECT_EQ(folderNames(viewModel->recordings().recordingChoices()), QStringList{QStringLiteral("Product Planning")});
    ASSERT_TRUE(savedSample());
    EXPECT_EQ(savedSample()->body, freshBody(*viewModel->recordings().recording()));

    const TranscriptDocument edited = editSavedSample();
    openSampleArchiveAndWait(*viewModel);
    EXPECT_EQ(viewModel->shownTranscript().transcript()->body, edited.body);
    EXPECT_EQ(viewModel->shownTranscript().transcript()->reviewBookmarks, edited.reviewBookmarks);
    EXPECT_EQ(viewModel->recordings().recordingChoices().size(), 1);
}

TEST_F(WorkspaceSampleTest, NewSampleAudioGetsAFreshTranscriptThatKeepsTheBookmarks)
{
    openSampleArchiveAndWait(*viewModel);
    const MeetingRecording sample = *viewModel->recordings().recording();
    const TranscriptDocument edited = editSavedSample();
    QFile audio(sample.assets.first().path);
    ASSERT_TRUE(audio.open(QIODevice::Append));
    audio.write("edited");
    audio.close();

    openSampleArchiveAndWait(*viewModel);

    EXPECT_EQ(viewModel->shownTranscript().transcript()->body, freshBody(sample));
    EXPECT_EQ(viewModel->shownTranscript().transcript()->reviewBookmarks, edited.reviewBookmarks);
    EXPECT_EQ(savedSample()->reviewBookmarks, edited.reviewBookmarks);
}

TEST_F(WorkspaceSampleTest, ASampleTranscriptNamingAnotherFolderIsPointedBackAtTheSample)
{
    openSampleArchiveAndWait(*viewModel);
    const QString sampleFolder = viewModel->recordings().recording()->folderPath;
    TranscriptDocument elsewhere = savedSample().value();
    elsewhere.recordingFolderPath = QStringLiteral("/home/someone/Old Archive/Product Planning");
    ASSERT_TRUE(viewModel->store().transcripts().saveSample(elsewhere));

    fixture.now = at(14);
    openSampleArchiveAndWait(*viewModel);
    EXPECT_EQ(savedSample()->recordingFolderPath, sampleFolder);
    EXPECT_EQ(savedSample()->updatedAt, at(14));

    fixture.now = at(15);
    openSampleArchiveAndWait(*viewModel);
    EXPECT_EQ(savedSample()->updatedAt, at(14)) << "a transcript that names the sample already is saved as it is";
}

TEST_F(WorkspaceSampleTest, OpeningTheSampleKeepsAnOpenRecordingThatWasNotListed)
{
    const MeetingRecording standup = parsed(folders.meeting(QStringLiteral("Standup"), at(9)));
    openRecordingAndWait(*viewModel, standup);
    ASSERT_TRUE(viewModel->recordings().recordingChoices().isEmpty());

    openSampleArchiveAndWait(*viewModel);

    EXPECT_EQ(folderNames(viewModel->recordings().recordingChoices()),
              (QStringList{QStringLiteral("Product Planning"), QStringLiteral("Standup")}));
}

TEST_F(WorkspaceSampleTest, ResettingGivesTheSampleAFreshTranscriptAndReopensItOnlyWhenItWasOpen)
{
    openSampleArchiveAndWait(*viewModel);
    const MeetingRecording sample = *viewModel->recordings().recording();
    editSavedSample();
    openSampleArchiveAndWait(*viewModel);
    ASSERT_FALSE(viewModel->shownTranscript().transcript()->reviewBookmarks.isEmpty());

    resetSampleArchiveAndWait(*viewModel);
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Included sample reset"));
    // The folder was made anew, so the recording is the new one in the same place.
    ASSERT_TRUE(viewModel->recordings().recording());
    EXPECT_EQ(viewModel->recordings().recording()->folderPath, sample.folderPath);
    EXPECT_EQ(viewModel->recordings().recordingChoices(),
              QList<MeetingRecording>{*viewModel->recordings().recording()});
    EXPECT_EQ(viewModel->shownTranscript().transcript()->body, freshBody(sample));
    EXPECT_TRUE(viewModel->shownTranscript().transcript()->reviewBookmarks.isEmpty());
    EXPECT_EQ(savedSample()->body, freshBody(sample));
    EXPECT_TRUE(viewModel->archiveSearch().hasSampleArchive());

    const MeetingRecording standup = parsed(folders.meeting(QStringLiteral("Standup"), at(9)));
    openRecordingAndWait(*viewModel, standup);
    resetSampleArchiveAndWait(*viewModel);
    EXPECT_EQ(viewModel->recordings().recording(), standup);
    EXPECT_EQ(folderNames(viewModel->recordings().recordingChoices()).first(), QStringLiteral("Product Planning"));
}

TEST_F(WorkspaceSampleTest, RemovingTheOnlyRecordingEmptiesTheListAndHidesTheSidebar)
{
    openSampleArchiveAndWait(*viewModel);
    const QString sampleFolder = viewModel->recordings().recording()->folderPath;

    viewModel->sampleArchive().removeSampleArchive();

    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("Included sample removed"));
    EXPECT_TRUE(viewModel->recordings().recordingChoices().isEmpty());
    EXPECT_FALSE(viewModel->recordings().recording());
    EXPECT_FALSE(viewModel->shownTranscript().transcript());
    EXPECT_FALSE(viewModel->navigation().isSidebarVisible());
    EXPECT_FALSE(viewModel->archiveSearch().hasSampleArchive());
    EXPECT_FALSE(savedSample());
    EXPECT_FALSE(QFileInfo::exists(sampleFolder));
}

TEST_F(WorkspaceSampleTest, RemovingBesideOtherRecordingsKeepsTheOpenOne)
{
    folders.meeting(QStringLiteral("Team/Monday"), at(9));
    folders.meeting(QStringLiteral("Team/Tuesday"), at(10));
    importAndWait(folders.path(QStringLiteral("Team")));
    openSampleArchiveAndWait(*viewModel);
    ASSERT_EQ(viewModel->recordings().recordingChoices().size(), 3);
    openRecordingAndWait(*viewModel, viewModel->recordings().recordingChoices().last());

    viewModel->sampleArchive().removeSampleArchive();

    EXPECT_EQ(folderNames(viewModel->recordings().recordingChoices()),
              (QStringList{QStringLiteral("Tuesday"), QStringLiteral("Monday")}));
    EXPECT_EQ(viewModel->recordings().recording()->folderName, QStringLiteral("Monday"));
    EXPECT_TRUE(viewModel->navigation().isSidebarVisible());
    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("2 recordings found"));
}

TEST_F(WorkspaceSampleTest, AFailedOpeningOrResetShowsTheErrorAndChangesNothingElse)
{
    // A file where the samples folder belongs: the sample cannot be installed.
    writeTextFile(QDir(fixture.archive).filePath(QStringLiteral("Samples")), "not a folder");
    const struct {
        void (SampleArchiveController::*operation)();
        QString status;
    } failures[] = {
        {&SampleArchiveController::openSampleArchive, QStringLiteral("Sample could not be opened")},
        {&SampleArchiveController::resetSampleArchive, QStringLiteral("Sample reset failed")},
    };
    for (const auto &failure : failures) {
        SCOPED_TRACE(failure.status.toStdString());
        viewModel->statusAlerts().setErrorMessage(std::nullopt);
        (viewModel->sampleArchive().*failure.operation)();
        // Both change the sample's files on a worker.
        ASSERT_TRUE(waitForBackgroundWork());
        ASSERT_TRUE(waitForOpening(*viewModel));
        EXPECT_EQ(viewModel->statusAlerts().statusText(), failure.status);
        EXPECT_TRUE(viewModel->statusAlerts().errorMessage());
        EXPECT_TRUE(viewModel->recordings().recordingChoices().isEmpty());
        EXPECT_FALSE(viewModel->archiveSearch().hasSampleArchive());
    }
}
