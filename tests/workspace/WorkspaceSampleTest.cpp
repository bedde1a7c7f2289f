#include "ArchiveSearchReading.h"
#include "MediaFixtures.h"
#include "NavigationReading.h"
#include "RecordingImporting.h"
#include "RecordingListTest.h"
#include "RecordingsReading.h"
#include "ShownTranscriptReading.h"
#include "StatusLineReading.h"
#include "workspace/RecordingOpeningController.h"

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

    EXPECT_EQ(statusText(*viewModel), QStringLiteral("Included sample opened"));
    EXPECT_TRUE(hasSampleArchive(*viewModel));
    ASSERT_TRUE(openedRecording(*viewModel));
    EXPECT_EQ(openedRecording(*viewModel)->folderName, QStringLiteral("Product Planning"));
    EXPECT_TRUE(isSampleTranscript(*viewModel));
    EXPECT_EQ(folderNames(recordingChoices(*viewModel)), QStringList{QStringLiteral("Product Planning")});
    ASSERT_TRUE(savedSample());
    EXPECT_EQ(savedSample()->body, freshBody(*openedRecording(*viewModel)));

    const TranscriptDocument edited = editSavedSample();
    openSampleArchiveAndWait(*viewModel);
    EXPECT_EQ(shownTranscript(*viewModel)->body, edited.body);
    EXPECT_EQ(shownTranscript(*viewModel)->reviewBookmarks, edited.reviewBookmarks);
    EXPECT_EQ(recordingChoices(*viewModel).size(), 1);
}

TEST_F(WorkspaceSampleTest, NewSampleAudioGetsAFreshTranscriptThatKeepsTheBookmarks)
{
    openSampleArchiveAndWait(*viewModel);
    const MeetingRecording sample = *openedRecording(*viewModel);
    const TranscriptDocument edited = editSavedSample();
    QFile audio(sample.assets.first().path);
    ASSERT_TRUE(audio.open(QIODevice::Append));
    audio.write("edited");
    audio.close();

    openSampleArchiveAndWait(*viewModel);

    EXPECT_EQ(shownTranscript(*viewModel)->body, freshBody(sample));
    EXPECT_EQ(shownTranscript(*viewModel)->reviewBookmarks, edited.reviewBookmarks);
    EXPECT_EQ(savedSample()->reviewBookmarks, edited.reviewBookmarks);
}

TEST_F(WorkspaceSampleTest, ASampleTranscriptNamingAnotherFolderIsPointedBackAtTheSample)
{
    openSampleArchiveAndWait(*viewModel);
    const QString sampleFolder = openedRecording(*viewModel)->folderPath;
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
    ASSERT_TRUE(recordingChoices(*viewModel).isEmpty());

    openSampleArchiveAndWait(*viewModel);

    EXPECT_EQ(folderNames(recordingChoices(*viewModel)),
              (QStringList{QStringLiteral("Product Planning"), QStringLiteral("Standup")}));
}

TEST_F(WorkspaceSampleTest, ResettingGivesTheSampleAFreshTranscriptAndReopensItOnlyWhenItWasOpen)
{
    openSampleArchiveAndWait(*viewModel);
    const MeetingRecording sample = *openedRecording(*viewModel);
    editSavedSample();
    openSampleArchiveAndWait(*viewModel);
    ASSERT_FALSE(shownTranscript(*viewModel)->reviewBookmarks.isEmpty());

    resetSampleArchiveAndWait(*viewModel);
    EXPECT_EQ(statusText(*viewModel), QStringLiteral("Included sample reset"));
    // The folder was made anew, so the recording is the new one in the same place.
    ASSERT_TRUE(openedRecording(*viewModel));
    EXPECT_EQ(openedRecording(*viewModel)->folderPath, sample.folderPath);
    EXPECT_EQ(recordingChoices(*viewModel),
              QList<MeetingRecording>{*openedRecording(*viewModel)});
    EXPECT_EQ(shownTranscript(*viewModel)->body, freshBody(sample));
    EXPECT_TRUE(shownTranscript(*viewModel)->reviewBookmarks.isEmpty());
    EXPECT_EQ(savedSample()->body, freshBody(sample));
    EXPECT_TRUE(hasSampleArchive(*viewModel));

    const MeetingRecording standup = parsed(folders.meeting(QStringLiteral("Standup"), at(9)));
    openRecordingAndWait(*viewModel, standup);
    resetSampleArchiveAndWait(*viewModel);
    EXPECT_EQ(openedRecording(*viewModel), standup);
    EXPECT_EQ(folderNames(recordingChoices(*viewModel)).first(), QStringLiteral("Product Planning"));
}

TEST_F(WorkspaceSampleTest, RemovingTheOnlyRecordingEmptiesTheListAndHidesTheSidebar)
{
    openSampleArchiveAndWait(*viewModel);
    const QString sampleFolder = openedRecording(*viewModel)->folderPath;

    viewModel->removeSampleArchive();

    EXPECT_EQ(statusText(*viewModel), QStringLiteral("Included sample removed"));
    EXPECT_TRUE(recordingChoices(*viewModel).isEmpty());
    EXPECT_FALSE(openedRecording(*viewModel));
    EXPECT_FALSE(shownTranscript(*viewModel));
    EXPECT_FALSE(isSidebarVisible(*viewModel));
    EXPECT_FALSE(hasSampleArchive(*viewModel));
    EXPECT_FALSE(savedSample());
    EXPECT_FALSE(QFileInfo::exists(sampleFolder));
}

TEST_F(WorkspaceSampleTest, RemovingBesideOtherRecordingsKeepsTheOpenOne)
{
    folders.meeting(QStringLiteral("Team/Monday"), at(9));
    folders.meeting(QStringLiteral("Team/Tuesday"), at(10));
    importAndWait(folders.path(QStringLiteral("Team")));
    openSampleArchiveAndWait(*viewModel);
    ASSERT_EQ(recordingChoices(*viewModel).size(), 3);
    openRecordingAndWait(*viewModel, recordingChoices(*viewModel).last());

    viewModel->removeSampleArchive();

    EXPECT_EQ(folderNames(recordingChoices(*viewModel)),
              (QStringList{QStringLiteral("Tuesday"), QStringLiteral("Monday")}));
    EXPECT_EQ(openedRecording(*viewModel)->folderName, QStringLiteral("Monday"));
    EXPECT_TRUE(isSidebarVisible(*viewModel));
    EXPECT_EQ(statusText(*viewModel), QStringLiteral("2 recordings found"));
}

TEST_F(WorkspaceSampleTest, AFailedOpeningOrResetShowsTheErrorAndChangesNothingElse)
{
    // A file where the samples folder belongs: the sample cannot be installed.
    writeTextFile(QDir(fixture.archive).filePath(QStringLiteral("Samples")), "not a folder");
    const struct {
        void (RecordingWorkspaceViewModel::*operation)();
        QString status;
    } failures[] = {
        {&RecordingWorkspaceViewModel::openSampleArchive, QStringLiteral("Sample could not be opened")},
        {&RecordingWorkspaceViewModel::resetSampleArchive, QStringLiteral("Sample reset failed")},
    };
    for (const auto &failure : failures) {
        SCOPED_TRACE(failure.status.toStdString());
        setErrorMessage(*viewModel, std::nullopt);
        (viewModel.get()->*failure.operation)();
        // Opening installs the sample on a worker.
        ASSERT_TRUE(waitForOpening(*viewModel));
        EXPECT_EQ(statusText(*viewModel), failure.status);
        EXPECT_TRUE(errorMessage(*viewModel));
        EXPECT_TRUE(recordingChoices(*viewModel).isEmpty());
        EXPECT_FALSE(hasSampleArchive(*viewModel));
    }
}
