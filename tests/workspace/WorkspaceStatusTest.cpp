/*
 * Checks how the recordings controller works out, shows and stores the status of each recording.
 * The tests prepare an index, transcripts or a broken file in the fixture's archive, refresh or
 * save through the controller, and compare what it holds in memory with what a separate store
 * reads from the index. A saved status shows at once while its write is left to a worker, so
 * memory can be checked right after the call but the index only after a wait. The last tests split
 * a reload into its two steps, reading the list and applying the outcome, and change a status in
 * between.
 */
#include "BackgroundWorkWaiting.h"
#include "HeldFile.h"
#include "RecordingBuilders.h"
#include "TranscriptBuilders.h"
#include "WorkspaceFixture.h"
#include "platform/FileContents.h"
#include "services/RecordingFolderParser.h"
#include "services/RecordingIndexStore.h"
#include "services/SampleArchiveProvider.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "workspace/BackgroundWork.h"
#include "workspace/RecordingsController.h"
#include "workspace/RememberedRecordingList.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/WorkspaceCollaborators.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class WorkspaceStatusTest : public ::testing::Test {
protected:
    // The audio asset is what lets a recording with nothing stored read as not transcribed. The
    // variant below has an empty asset list and reads as needing attention.
    MeetingRecording recordingWithAudio(const QString &name) const
    {
        return recordingIn(QDir(fixture.whisper.home.path()).filePath(name),
                           {assetAt(QDir(fixture.whisper.home.path()).filePath(name + QStringLiteral("/a.m4a")),
                                    RecordingAssetKind::audio)});
    }
    MeetingRecording recordingWithoutMedia(const QString &name) const
    {
        return recordingIn(QDir(fixture.whisper.home.path()).filePath(name), {});
    }
    void store(const MeetingRecording &recording, RecordingStatus status, std::optional<QString> detail)
    {
        // Writes through the fixture's own store and not through the controller, which therefore
        // shows nothing of it until a refresh or a reload. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        ASSERT_TRUE(fixture.collaborators().store->recordingIndex().upsertRecordingIndexEntry(recording, status, detail));
    }
    void saveTranscript(const MeetingRecording &recording)
    {
        ASSERT_TRUE(TranscriptStore(fixture.archive)
                        .transcripts()
                        .persistAssociatedTranscript(transcriptOf(recording.folderPath, recording.folderName), recording));
    }
    std::optional<RecordingIndexEntry> storedEntry(const MeetingRecording &recording) const
    {
        // Two layers are folded into one: the outer value tells whether the index could be read,
        // the inner one whether it has an entry. Either missing gives nullopt. The store is built
        // anew on each call, apart from the one the controller was given.
        const auto entry = TranscriptStore(fixture.archive).recordingIndex().recordingIndexEntry(recording);
        return entry ? *entry : std::nullopt;
    }

    // The order of these members matters. They are constructed from top to bottom, and the
    // controller takes the archive path from the fixture and the alerts object above it.
    // Destruction runs the other way, so the controller goes first.
    WorkspaceFixture fixture;
    StatusAlertsController statusAlerts;
    RecordingsController controller{RecordingFolderParser(), TranscriptStore(fixture.archive),
                                    SampleArchiveProvider(fixture.archive), statusAlerts};
};

TEST_F(WorkspaceStatusTest, RefreshResolvesEachStoredStatusAndWritesBackWhatItShows)
{
    struct Case {
        // Also used as the folder name, so each case needs its own. Two cases with the same name
        // would describe the same folder.
        const char *name;
        bool hasMedia;
        // Without a value, nothing is written to the index for this case before the refresh.
        std::optional<RecordingStatus> stored;
        std::optional<QString> storedDetail;
        bool transcriptSaved;
        RecordingStatus shown;
        std::optional<QString> detail;
    };
    // A saved transcript outranks a stored failure, so needsAttention with "Boom" becomes
    // transcriptSaved without a detail. A stored inProgress counts as an interrupted run. A
    // failure keeps its own reason; if that is empty or absent, the asset list decides the text,
    // "Transcription failed." with audio and the missing source message without. With nothing
    // stored, the asset list decides the status too.
    const Case cases[] = {
        {"saved after a failure", true, RecordingStatus::needsAttention, QStringLiteral("Boom"), true,
         RecordingStatus::transcriptSaved, std::nullopt},
        {"interrupted", true, RecordingStatus::inProgress, QStringLiteral("Step 2"), false,
         RecordingStatus::needsAttention, QStringLiteral("The previous transcription was interrupted.")},
        {"failed without a detail", true, RecordingStatus::needsAttention, QString(), false,
         RecordingStatus::needsAttention, QStringLiteral("Transcription failed.")},
        {"no source without a detail", false, RecordingStatus::needsAttention, std::nullopt, false,
         RecordingStatus::needsAttention, QStringLiteral("No usable transcription source found.")},
        {"failed with its reason", true, RecordingStatus::needsAttention, QStringLiteral("The tool crashed."), false,
         RecordingStatus::needsAttention, QStringLiteral("The tool crashed.")},
        {"nothing stored, no media", false, std::nullopt, std::nullopt, false, RecordingStatus::needsAttention,
         QStringLiteral("No usable transcription source found.")},
        {"nothing stored, media", true, std::nullopt, std::nullopt, false, RecordingStatus::notTranscribed,
         std::nullopt},
        {"new", true, RecordingStatus::new_, std::nullopt, false, RecordingStatus::new_, std::nullopt},
        {"not transcribed", true, RecordingStatus::notTranscribed, std::nullopt, false,
         RecordingStatus::notTranscribed, std::nullopt},
    };
    QList<MeetingRecording> recordings;
    for (const Case &testCase : cases) {
        const QString name = QString::fromLatin1(testCase.name);
        const MeetingRecording recording = testCase.hasMedia ? recordingWithAudio(name) : recordingWithoutMedia(name);
        if (testCase.stored)
            store(recording, *testCase.stored, testCase.storedDetail);
        if (testCase.transcriptSaved)
            saveTranscript(recording);
        // Appended in the order of the table, because the checks below pair recordings and cases
        // by index.
        recordings.append(recording);
    }

    controller.refreshStatuses(recordings);
    ASSERT_TRUE(waitForBackgroundWork());

    for (qsizetype index = 0; index < recordings.size(); ++index) {
        const Case &testCase = cases[index];
        const QString id = recordings[index].recordingID();
        EXPECT_EQ(controller.recordingStatuses().value(id), testCase.shown) << testCase.name;
        // value() would give an empty string both for no detail and for an empty one. Asking
        // contains() first keeps them apart, so a case without a detail requires that there is no
        // key at all.
        EXPECT_EQ(controller.recordingStatusDetails().contains(id)
                      ? std::optional(controller.recordingStatusDetails()[id])
                      : std::nullopt,
                  testCase.detail)
            << testCase.name;
        const std::optional<RecordingIndexEntry> entry = storedEntry(recordings[index]);
        // Recordings that had nothing stored must have an entry by now too: the refresh writes
        // back what it worked out for them.
        ASSERT_TRUE(entry) << testCase.name;
        EXPECT_EQ(entry->status, testCase.shown) << testCase.name;
        EXPECT_EQ(entry->statusDetail, testCase.detail) << testCase.name;
        EXPECT_EQ(controller.recordingIndexEntries().value(id), *entry) << testCase.name;
    }
}

TEST_F(WorkspaceStatusTest, AnUnreadableIndexMarksEachRecordingButTheShownStatusStillChanges)
{
    const MeetingRecording first = recordingWithAudio(QStringLiteral("One"));
    const MeetingRecording second = recordingWithAudio(QStringLiteral("Two"));
    const QString indexFile = QDir(fixture.archive).filePath(QStringLiteral("RecordingIndex.json"));
    // The file exists but does not hold an index, which has to be told from a missing index: the
    // recordings must not simply read as not transcribed.
    ASSERT_TRUE(writeFileAtomically(indexFile, "not an index"));

    controller.refreshStatuses({first, second});
    ASSERT_TRUE(waitForBackgroundWork());
    for (const MeetingRecording &recording : {first, second}) {
        EXPECT_EQ(controller.recordingStatuses().value(recording.recordingID()),
                  RecordingStatus::needsAttention);
        EXPECT_EQ(controller.recordingStatusDetails().value(recording.recordingID()),
                  QStringLiteral("Quorvane could not read the saved recording status."));
    }

    // Saving without a detail also has to take away the message about the unreadable index, which
    // the refresh had put there.
    controller.saveStatus(RecordingStatus::inProgress, first, std::nullopt);
    EXPECT_EQ(controller.recordingStatuses().value(first.recordingID()), RecordingStatus::inProgress);
    EXPECT_FALSE(controller.recordingStatusDetails().contains(first.recordingID()));
    ASSERT_TRUE(waitForBackgroundWork());
    // The entries in memory follow what was stored, and this write could not succeed, so there is
    // none although the status is shown.
    EXPECT_FALSE(controller.recordingIndexEntries().contains(first.recordingID()));
    // The bytes must be untouched. Starting over with a new index would wipe out whatever the
    // unreadable file held.
    EXPECT_EQ(readFileContents(indexFile), Result<QByteArray>(QByteArray("not an index")));
}

TEST_F(WorkspaceStatusTest, SavingWithoutADetailRemovesTheEarlierOneInMemoryAndInTheIndex)
{
    const MeetingRecording recording = recordingWithAudio(QStringLiteral("Meeting"));
    controller.saveStatus(RecordingStatus::needsAttention, recording, QStringLiteral("Tool failed"));
    // Checked before the wait, since the detail has to show without the write being done.
    EXPECT_EQ(controller.recordingStatusDetails().value(recording.recordingID()),
              QStringLiteral("Tool failed"));
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(storedEntry(recording)->statusDetail, QStringLiteral("Tool failed"));

    // A missing detail means there is none now, and not that the earlier one is kept. Otherwise
    // "Tool failed" would stay beside a saved transcript.
    controller.saveStatus(RecordingStatus::transcriptSaved, recording, std::nullopt);
    EXPECT_FALSE(controller.recordingStatusDetails().contains(recording.recordingID()));
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(storedEntry(recording)->statusDetail, std::nullopt);
    EXPECT_EQ(storedEntry(recording)->status, RecordingStatus::transcriptSaved);
    EXPECT_EQ(controller.recordingIndexEntries().value(recording.recordingID()).status,
              RecordingStatus::transcriptSaved);
}

TEST_F(WorkspaceStatusTest, TheIncludedSampleReadsSavedWithoutTouchingTheIndex)
{
    const auto installation = SampleArchiveProvider(fixture.archive).installWithRefreshState(QUORVANE_SOURCE_RESOURCES);
    ASSERT_TRUE(installation) << installation.error().message.toStdString();
    const MeetingRecording sample = installation->recording;
    ASSERT_TRUE(controller.isIncludedSample(sample));
    // Without its transcript the sample is an ordinary recording for the default status.
    EXPECT_EQ(controller.defaultStatus(sample), RecordingStatus::notTranscribed);

    // No transcript of the sample has been stored yet, and still the refresh has to show it as
    // saved, while the default status above says it is not transcribed. The two take different
    // paths for the sample.
    controller.refreshStatuses({sample});
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(controller.recordingStatuses().value(sample.recordingID()),
              RecordingStatus::transcriptSaved);
    EXPECT_FALSE(controller.recordingStatusDetails().contains(sample.recordingID()));
    // The other recordings get an entry from a refresh, but the sample must not.
    EXPECT_EQ(storedEntry(sample), std::nullopt);

    ASSERT_TRUE(TranscriptStore(fixture.archive).transcripts().saveSample(
        SampleArchiveProvider(fixture.archive).transcript(sample, fixture.now)));
    // Once the lookup of the listed recordings' files has found it.
    controller.setRecordingChoices(QList<MeetingRecording>{sample});
    // Looks for the files of the listed recordings, so the list has to be set before this call.
    // The default status relies on what this lookup found, hence the wait before it is asked
    // again.
    controller.refreshSavedTranscriptFiles();
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(controller.defaultStatus(sample), RecordingStatus::transcriptSaved);
}

// An index file that holds its reader (on a disk that does not answer yet): saving statuses shows them at once and
// leaves the writes to a worker, so the window's thread does not wait for the file; the writes then land in the
// order they were asked for.
TEST_F(WorkspaceStatusTest, SavingAStatusShowsItAtOnceAndWritesItInOrderWithoutWaitingForTheFile)
{
    const MeetingRecording first = recordingWithAudio(QStringLiteral("One"));
    const MeetingRecording second = recordingWithAudio(QStringLiteral("Two"));
    RecordingsController &list = controller;
    // Nothing built alone here makes the archive's folder, as the application's start does.
    ASSERT_TRUE(QDir().mkpath(fixture.archive));
    {
        // Stands in for the index from here on, so whoever opens the index has to wait until
        // release() is called.
        HeldFile index(QDir(fixture.archive).filePath(QStringLiteral("RecordingIndex.json")));
        ASSERT_TRUE(index.isMade());
        QElapsedTimer saving;
        saving.start();
        list.saveStatus(RecordingStatus::inProgress, first, std::nullopt);
        // The file is not released until after this check, so a save that waited for it on this
        // thread could not have returned in time.
        EXPECT_LT(saving.elapsed(), 1000);
        EXPECT_EQ(list.recordingStatuses().value(first.recordingID()), RecordingStatus::inProgress);
        // Must come before the wait below: the worker may be stuck on the held file, and waiting
        // for it first would not end well.
        index.release();
        ASSERT_TRUE(waitForBackgroundWork());
    }

    // Four saves in a row without a wait. The first recording goes from inProgress to
    // needsAttention to transcriptSaved, and the last must win; out of order, "The tool crashed."
    // could be left in the index. The second recording's "Busy" lies in between and has to survive
    // the later writes for the first.
    list.saveStatus(RecordingStatus::inProgress, first, std::nullopt);
    list.saveStatus(RecordingStatus::needsAttention, second, QStringLiteral("Busy"));
    list.saveStatus(RecordingStatus::needsAttention, first, QStringLiteral("The tool crashed."));
    list.saveStatus(RecordingStatus::transcriptSaved, first, std::nullopt);
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(storedEntry(first)->status, RecordingStatus::transcriptSaved);
    EXPECT_EQ(storedEntry(first)->statusDetail, std::nullopt);
    EXPECT_EQ(storedEntry(second)->statusDetail, QStringLiteral("Busy"));
    EXPECT_EQ(list.recordingIndexEntries().value(first.recordingID()), storedEntry(first));
    EXPECT_EQ(list.recordingIndexEntries().value(second.recordingID()), storedEntry(second));
}

} // namespace

// A reload compares what it read with what was shown when it began, and the window applies only what differs; a
// status shown while the reload read is worked out again as a full reload would.
TEST_F(WorkspaceStatusTest, AReloadAppliesWhatChangedSinceItBeganAndOverridesWhatWasShownMeanwhile)
{
    const MeetingRecording changed = recordingWithAudio(QStringLiteral("Changed"));
    const MeetingRecording kept = recordingWithAudio(QStringLiteral("Kept"));
    const QList<MeetingRecording> recordings{changed, kept};
    RecordingsController &list = controller;
    list.refreshStatuses(recordings);
    ASSERT_TRUE(waitForBackgroundWork());
    ASSERT_EQ(list.recordingStatuses().value(kept.recordingID()), RecordingStatus::notTranscribed);
    const RecordingSource folder = RecordingSource::forFolder(fixture.whisper.home.path());
    // Only the first step of a reload: result() blocks until the list has been read, and value()
    // takes the outcome. The window shows none of it until the outcome is handed to
    // refreshStatuses, which gives the tests a gap to change things in.
    const auto reload = [&] {
        return list.readRememberedList(BackgroundPriority::userInitiated, {folder}, {{folder.path, recordings}})
            .result()
            .value();
    };

    // Goes to the index past the controller, which still shows the recording as not transcribed.
    // The reload has to find the difference.
    store(changed, RecordingStatus::needsAttention, QStringLiteral("Boom"));
    const RememberedRecordingList afterFailure = reload();
    list.refreshStatuses(afterFailure.listed.recordings, afterFailure.statuses);
    EXPECT_EQ(list.recordingStatuses().value(changed.recordingID()), RecordingStatus::needsAttention);
    EXPECT_EQ(list.recordingStatusDetails().value(changed.recordingID()), QStringLiteral("Boom"));
    EXPECT_EQ(list.recordingIndexEntries().value(changed.recordingID()), storedEntry(changed));
    EXPECT_EQ(list.recordingStatuses().value(kept.recordingID()), RecordingStatus::notTranscribed);

    // Nothing has changed since the last refresh, so this reload has no difference to report for
    // either recording.
    const RememberedRecordingList unchanged = reload();
    // Changes only what is shown, after the reload has read. Applying differences alone would
    // leave "Shown meanwhile" standing, so the controller has to notice the change and work the
    // status out again.
    list.showUnstoredStatus(kept.recordingID(), RecordingStatus::needsAttention, QStringLiteral("Shown meanwhile"));
    list.refreshStatuses(unchanged.listed.recordings, unchanged.statuses);
    EXPECT_EQ(list.recordingStatuses().value(kept.recordingID()), RecordingStatus::notTranscribed);
    EXPECT_FALSE(list.recordingStatusDetails().contains(kept.recordingID()));
    EXPECT_EQ(list.recordingStatusDetails().value(changed.recordingID()), QStringLiteral("Boom"));
}

// A reload stores the statuses the index lacks on a worker; what the write stored shows once it is done, but for a
// recording whose status was saved while it ran.
TEST_F(WorkspaceStatusTest, StatusesStoredInTheBackgroundShowButForOneSavedMeanwhile)
{
    const MeetingRecording stored = recordingWithAudio(QStringLiteral("Stored"));
    const MeetingRecording savedMeanwhile = recordingWithAudio(QStringLiteral("Saved meanwhile"));
    const QList<MeetingRecording> recordings{stored, savedMeanwhile};
    RecordingsController &list = controller;
    const RecordingSource folder = RecordingSource::forFolder(fixture.whisper.home.path());
    const RememberedRecordingList reloaded =
        list.readRememberedList(BackgroundPriority::userInitiated, {folder}, {{folder.path, recordings}})
            .result()
            .value();

    // Set up before the refresh that starts the storing, so the signal cannot be missed.
    QSignalSpy done(&list, &RecordingsController::statusesStored);
    list.refreshStatuses(reloaded.listed.recordings, reloaded.statuses);
    ASSERT_TRUE(list.isStoringStatuses()) << "neither recording had a stored status";
    // Saved once the worker has written both entries, and before the window has heard back from it.
    const QDeadlineTimer deadline(10'000);
    // Sleeps between polls and does not run the event loop. The worker can write meanwhile, but
    // its outcome stays queued for this thread, which keeps the gap open for the save below. After
    // ten seconds the loop gives up, and the ASSERT that follows reports the missing entry.
    while (!storedEntry(savedMeanwhile) && !deadline.hasExpired())
        QThread::msleep(1);
    ASSERT_TRUE(storedEntry(savedMeanwhile));
    list.saveStatus(RecordingStatus::needsAttention, savedMeanwhile, QStringLiteral("Busy"));
    // This wait runs the event loop, so the worker's outcome arrives now, after the save. The next
    // line then waits for the save's own write.
    ASSERT_TRUE(done.wait(10'000));
    ASSERT_TRUE(waitForBackgroundWork());

    EXPECT_EQ(list.recordingStatuses().value(stored.recordingID()), RecordingStatus::notTranscribed);
    ASSERT_TRUE(storedEntry(stored));
    EXPECT_EQ(list.recordingIndexEntries().value(stored.recordingID()), storedEntry(stored));
    // The outcome that arrived late says notTranscribed for this recording. It is older than the
    // save, so "Busy" has to stay, in the shown status as well as in the entry in memory.
    EXPECT_EQ(list.recordingStatuses().value(savedMeanwhile.recordingID()), RecordingStatus::needsAttention);
    EXPECT_EQ(list.recordingStatusDetails().value(savedMeanwhile.recordingID()), QStringLiteral("Busy"));
    EXPECT_EQ(list.recordingIndexEntries().value(savedMeanwhile.recordingID()).status, RecordingStatus::needsAttention);
}
