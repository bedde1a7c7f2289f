/*
 * Checks the state a workspace view model has right after it is built, given the files and
 * settings that exist at that moment. A test first puts a queue file, a people catalog or settings
 * in place through its fixture, then builds the view model, then reads its controllers. The order
 * matters, because the stored state is read at start-up. A missing file gives plain defaults,
 * while a damaged one gives an empty result and an alert. One test builds the view model while its
 * files are still held back, and the last one counts change signals after the build.
 */
#include "EventLoopWaiting.h"
#include "HeldFile.h"
#include "RecordingBuilders.h"
#include "WorkspaceFixture.h"
#include "platform/FileContents.h"
#include "services/AutoTranscriptionQueueStore.h"
#include "services/PersonStore.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/PeopleController.h"
#include "workspace/RecordingInboxFilter.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/TranscriptionController.h"
#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// GoogleTest makes a new object of this class for each test, so the fixture and its settings
// object are not carried from one test to the next.
class WorkspaceConstructionTest : public ::testing::Test {
protected:
    // Has to run before the view model is built to have an effect on its start-up. A failed
    // ASSERT_TRUE returns from this helper only: the test is marked as failed, but its body runs
    // on.
    void write(const QString &fileName, const QByteArray &contents)
    {
        // No view model has made the archive folder yet, so the file would have nowhere to go.
        ASSERT_TRUE(ensureFolder(fixture.archive));
        ASSERT_TRUE(writeFileAtomically(QDir(fixture.archive).filePath(fileName), contents));
    }

    WorkspaceFixture fixture;
};

TEST_F(WorkspaceConstructionTest, StartsWithTheInitialStateAndAnEmptyQueueWhenThereIsNoQueueFile)
{
    // The checks that follow do not wait, so they count on makeViewModel returning after the queue
    // has been read.
    const auto viewModel = fixture.makeViewModel();

    EXPECT_EQ(viewModel->statusAlerts().statusText(), QStringLiteral("No recording loaded"));
    EXPECT_TRUE(viewModel->navigation().isSidebarVisible());
    EXPECT_EQ(viewModel->recordings().inboxFilter(), RecordingInboxFilter::all);
    EXPECT_EQ(viewModel->statusAlerts().errorMessage(), std::nullopt);
    EXPECT_EQ(viewModel->autoTranscriptionQueue().snapshot(), AutoTranscriptionQueueSnapshot{});
    // The comparison above would also hold if a default snapshot were paused, so the flag is
    // checked by itself.
    EXPECT_FALSE(viewModel->autoTranscriptionQueue().snapshot().isPaused);
    EXPECT_EQ(viewModel->transcription().selectedWhisperModel(), WhisperModel::fastEnglish);
    EXPECT_EQ(viewModel->transcription().selectedTranscriptionLanguage(), TranscriptionLanguage::english);
    EXPECT_EQ(viewModel->transcription().installedWhisperModels(), std::set<WhisperModel>());
    EXPECT_EQ(viewModel->transcription().modelInstallState(), LocalModelInstallState::missing());
    EXPECT_EQ(viewModel->archiveHealth().snapshot(), ArchiveHealthSnapshot{});
    EXPECT_TRUE(viewModel->recordings().recordingChoices().isEmpty());
    // The archive folder is made at start-up.
    EXPECT_TRUE(QFileInfo(fixture.archive).isDir());
}

TEST_F(WorkspaceConstructionTest, ADamagedQueueStartsPausedAndEmptyAndIsLeftAsItIs)
{
    write(QStringLiteral("AutoTranscriptionQueue.json"), "{ not json");

    const auto viewModel = fixture.makeViewModel();

    // The paused flag tells a damaged queue from a missing one: without a file the queue is just
    // as empty but not paused.
    EXPECT_TRUE(viewModel->autoTranscriptionQueue().snapshot().isPaused);
    EXPECT_TRUE(viewModel->autoTranscriptionQueue().snapshot().items.isEmpty());
    ASSERT_TRUE(viewModel->statusAlerts().errorMessage());
    // Only the start is compared, because the text after the colon is the detail of the failure.
    EXPECT_TRUE(viewModel->statusAlerts().errorMessage()->startsWith(
        QStringLiteral("The automatic transcription queue could not be loaded: ")));
    // Comparing the bytes shows that start-up did not save its empty queue over the damaged file.
    EXPECT_EQ(readFileContents(QDir(fixture.archive).filePath(QStringLiteral("AutoTranscriptionQueue.json"))),
              Result<QByteArray>(QByteArray("{ not json")));
}

TEST_F(WorkspaceConstructionTest, ADamagedPeopleCatalogLeavesNoPeopleAndBothStartupFailuresAreShownQueueFirst)
{
    // This is well-formed JSON, so the damage lies in what it says and not in its syntax.
    write(QStringLiteral("People.json"), R"({"schemaVersion": 2, "people": []})");
    {
        // The inner scope ends this view model before the queue file is written and a second one
        // is built over the same archive.
        const auto viewModel = fixture.makeViewModel();
        EXPECT_TRUE(viewModel->peopleCatalog().people().isEmpty());
        EXPECT_EQ(viewModel->statusAlerts().errorMessage(),
                  QStringLiteral("The local People catalog is damaged. Transcript assignments were kept, but People "
                                 "cannot be changed until the catalog is repaired."));
    }

    // People.json is still there from the first half, so this start has two failures to report.
    write(QStringLiteral("AutoTranscriptionQueue.json"), "[]");
    const auto viewModel = fixture.makeViewModel();
    ASSERT_TRUE(viewModel->statusAlerts().errorMessage());
    // The alert joins its messages with a blank line. Two failures therefore split into exactly
    // two parts, with the queue at index 0 and the people at index 1.
    const QStringList messages = viewModel->statusAlerts().errorMessage()->split(QStringLiteral("\n\n"));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The automatic transcription queue could not be loaded: ")));
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("The local People catalog is damaged.")));
}

// The stored queue and people are read off the window's thread: a file that holds its reader (a slow disk, a
// network home) holds no window, and what the reads find reaches the alert once they end.
TEST_F(WorkspaceConstructionTest, TheQueueAndThePeopleAreReadWithoutHoldingTheWindow)
{
    ASSERT_TRUE(ensureFolder(fixture.archive));
    HeldFile queueFile(QDir(fixture.archive).filePath(QStringLiteral("AutoTranscriptionQueue.json")));
    HeldFile peopleFile(QDir(fixture.archive).filePath(QStringLiteral("People.json")));
    // If either file were not held, its read could end early and the test would no longer show
    // that the constructor does not wait.
    ASSERT_TRUE(queueFile.isMade() && peopleFile.isMade());

    QElapsedTimer constructing;
    constructing.start();
    // Built directly and not with makeViewModel, because the state before the queue has loaded is
    // what is wanted here.
    const auto viewModel = std::make_unique<RecordingWorkspaceViewModel>(fixture.collaborators());
    EXPECT_LT(constructing.elapsed(), 1000) << "the window's thread waited for a stored file";
    // Shows that the queue read is still under way, so the short construction time was not due to
    // a read that had already ended.
    EXPECT_FALSE(viewModel->autoTranscriptionQueue().isLoaded());

    queueFile.release();
    peopleFile.release();
    // The result of the read is applied through the event loop, so the test has to keep that loop
    // running until the queue says it is loaded.
    ASSERT_TRUE(waitUntil([&] { return viewModel->autoTranscriptionQueue().isLoaded(); }));
    // isLoaded speaks for the queue alone, while the alert below must hold the people's failure
    // too, so this call comes before the alert is read.
    viewModel->transcriptSession().finishTypedTextSaving();
    // Neither held file is readable.
    EXPECT_TRUE(viewModel->autoTranscriptionQueue().snapshot().isPaused);
    ASSERT_TRUE(viewModel->statusAlerts().errorMessage());
    const QStringList messages = viewModel->statusAlerts().errorMessage()->split(QStringLiteral("\n\n"));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The automatic transcription queue could not be loaded: ")));
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("The local People catalog is damaged.")));
}

TEST_F(WorkspaceConstructionTest, ReadsTheQueueThePeopleAndTheSavedLanguageModelAndInstalledModels)
{
    // A fresh id can only come back out of the view model if the item was read from the file.
    const QUuid itemID = QUuid::createUuid();
    AutoTranscriptionQueueItem item{.id = itemID, .recordingID = QStringLiteral("r1"),
                                    .recording = recordingIn(QStringLiteral("/meetings/One"), {}), .sourceID = {},
                                    .model = WhisperModel::fastEnglish, .language = TranscriptionLanguage::english,
                                    .createdAt = fixture.now, .updatedAt = fixture.now,
                                    .state = AutoTranscriptionQueueState::failed, .statusDetail = QStringLiteral("x")};
    // Saving through the stores gives files in the format that start-up reads. The queue is stored
    // as paused, so the flag checked below is a restored value; the missing alert at the end sets
    // it apart from the pause of a damaged queue.
    ASSERT_TRUE(AutoTranscriptionQueueStore(fixture.archive).save({.isPaused = true, .items = {item}}));
    ASSERT_TRUE(PersonStore(fixture.archive).create(QStringLiteral("Ada"), std::nullopt, fixture.now));
    fixture.whisper.settings.setValue(QStringLiteral("selectedTranscriptionLanguage"), QStringLiteral("chinese"));
    fixture.whisper.settings.setValue(QStringLiteral("selectedWhisperModel"), QStringLiteral("fastEnglish"));
    // This one file is what makes multilingualQuality count as installed below; there is none for
    // fastEnglish.
    fixture.whisper.writeModel(fixture.whisper.modelsFolder() + QStringLiteral("/ggml-small-q5_1.bin"));

    const auto viewModel = fixture.makeViewModel();

    EXPECT_TRUE(viewModel->autoTranscriptionQueue().snapshot().isPaused);
    ASSERT_EQ(viewModel->autoTranscriptionQueue().snapshot().items.size(), 1);
    EXPECT_EQ(viewModel->autoTranscriptionQueue().snapshot().items.first().id, itemID);
    ASSERT_EQ(viewModel->peopleCatalog().people().size(), 1);
    EXPECT_EQ(viewModel->peopleCatalog().people().first().name, QStringLiteral("Ada"));
    EXPECT_EQ(viewModel->transcription().selectedTranscriptionLanguage(), TranscriptionLanguage::chinese);
    // Chinese needs the multilingual model, whatever model is stored.
    EXPECT_EQ(viewModel->transcription().selectedWhisperModel(), WhisperModel::multilingualQuality);
    EXPECT_EQ(viewModel->transcription().installedWhisperModels(),
              std::set<WhisperModel>{WhisperModel::multilingualQuality});
    // The stored fastEnglish is not among the installed models, so this state fits the model that
    // replaced it.
    EXPECT_EQ(viewModel->transcription().modelInstallState(), LocalModelInstallState::installed());
    EXPECT_EQ(viewModel->statusAlerts().errorMessage(), std::nullopt);
}

TEST_F(WorkspaceConstructionTest, AStoredLanguageIsReadOnlyByItsExactCaseName)
{
    // The last three values are not the exact name of a case and end at english, even "zh", the
    // usual code for Chinese.
    const std::pair<const char *, TranscriptionLanguage> cases[] = {
        {"chinese", TranscriptionLanguage::chinese},
        {"autoDetect", TranscriptionLanguage::autoDetect},
        {"English", TranscriptionLanguage::english},
        {"zh", TranscriptionLanguage::english},
        {"", TranscriptionLanguage::english},
    };
    for (const auto &[stored, expected] : cases) {
        fixture.whisper.settings.setValue(QStringLiteral("selectedTranscriptionLanguage"), QString::fromLatin1(stored));
        // A new view model is built for each value, because the stored language is taken up at
        // start-up.
        EXPECT_EQ(fixture.makeViewModel()->transcription().selectedTranscriptionLanguage(), expected) << stored;
    }
}

TEST_F(WorkspaceConstructionTest, AWriteNotifiesOnlyWhenTheValueReallyChanges)
{
    const auto viewModel = fixture.makeViewModel();
    // The spies are attached after the build, so signals sent during start-up are not counted.
    QSignalSpy filterChanged(&viewModel->recordings(), &RecordingsController::inboxFilterChanged);
    QSignalSpy selectionChanged(&viewModel->archiveSearch(),
                                &ArchiveSearchController::archiveSearchSelectionIndexChanged);
    QSignalSpy errorChanged(&viewModel->statusAlerts(), &StatusAlertsController::errorMessageChanged);

    viewModel->recordings().setInboxFilter(RecordingInboxFilter::all);
    viewModel->archiveSearch().setArchiveSearchSelectionIndex(std::nullopt);
    viewModel->statusAlerts().setErrorMessage(std::nullopt);
    // Each value written above equals the initial one. Counts cannot be negative, so a sum of 0
    // means that none of the three signals was sent.
    EXPECT_EQ(filterChanged.size() + selectionChanged.size() + errorChanged.size(), 0);

    viewModel->recordings().setInboxFilter(RecordingInboxFilter::saved);
    viewModel->recordings().setInboxFilter(RecordingInboxFilter::saved);
    // Index 0 is a selection and differs from nullopt, so this counts as a change.
    viewModel->archiveSearch().setArchiveSearchSelectionIndex(0);
    viewModel->statusAlerts().setErrorMessage(QStringLiteral("A"));
    viewModel->statusAlerts().setErrorMessage(QStringLiteral("A"));
    viewModel->statusAlerts().setErrorMessage(QStringLiteral("B"));
    EXPECT_EQ(filterChanged.size(), 1);
    EXPECT_EQ(selectionChanged.size(), 1);
    // The writes are A, A and B: the first and the third change the value, the second does not.
    EXPECT_EQ(errorChanged.size(), 2);
}

} // namespace
