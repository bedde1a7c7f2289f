/*
 * Checks how the automatic transcription queue takes in, orders, cancels, retries and saves its
 * items, and how a folder's import settings are stored and described. The tests change the queue
 * through its controller and then compare the controller's snapshot with the queue file. That file
 * is written by a worker some time after the change, so it may be read only when no save is
 * pending. What a workspace takes when it is built, such as installed models or a different queue
 * store, is put in place first and the workspace is then rebuilt over it.
 */
#include "AutoTranscriptionTest.h"
#include "EventLoopWaiting.h"
#include "FileSizeLimit.h"
#include "HeldFile.h"
#include "MediaFixtures.h"
#include "TranscriptBuilders.h"
#include "services/AutoTranscriptionQueueStore.h"
#include "services/RecordingSourceStore.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/RecordingsController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/UnsavedWrites.h"
#include "workspace/WorkspaceCollaborators.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Nothing runs here: the queue is paused, or no model is installed.
class AutoTranscriptionQueueTest : public AutoTranscriptionTest {
protected:
    // The queue file once the saves asked for so far have landed.
    AutoTranscriptionQueueSnapshot storedQueue() const
    {
        // A failed wait is recorded but does not end the test, as a function that returns a value
        // cannot hold a fatal assertion.
        EXPECT_TRUE(waitUntil([&] { return !workspace->autoTranscriptionQueue().isSavingQueue(); }));
        // A second store on the same folder reads the file itself, so the comparison does not rest
        // on what the controller holds in memory.
        const Result<AutoTranscriptionQueueSnapshot> stored = AutoTranscriptionQueueStore(fixture.archive).load();
        EXPECT_TRUE(stored);
        // If the file cannot be loaded, an empty queue is returned, so the caller's check still
        // runs.
        return stored.value_or(AutoTranscriptionQueueSnapshot{});
    }

    // Puts a model file where the workspace looks for it and then rebuilds the workspace.
    // Controllers fetched before this call must not be used afterwards; fetch them from the
    // workspace again.
    void installModel(WhisperModel model)
    {
        fixture.whisper.writeModel(QDir(fixture.whisper.modelsFolder()).filePath(fileName(model)));
        rebuild(collaborators());
    }
};

} // namespace

// Follows recordings from being offered to the queue to becoming an item, being turned away, or
// failing at once. Multilingual is the one installed model, which the failing cases at the end
// depend on.
TEST_F(AutoTranscriptionQueueTest, AddingQueuesOneItemPerRecordingWithTheFoldersModelAndLanguage)
{
    installModel(WhisperModel::multilingualQuality);
    // Pausing keeps the added item in the queued state, as the model it asks for is installed and
    // could otherwise start.
    workspace->autoTranscriptionQueue().setPaused(true);
    const MeetingRecording planning = meeting(QStringLiteral("Planning"));

    // A source made from a folder alone does not ask for transcription, so the same recording can
    // be offered again below with other settings.
    enqueue(planning, RecordingSource::forFolder(inbox));
    EXPECT_TRUE(workspace->autoTranscriptionQueue().snapshot().items.isEmpty())
        << "an inbox-only folder queues nothing";

    enqueue(
        planning, transcribingInbox(WhisperModel::multilingualQuality, TranscriptionLanguage::chinese));
    ASSERT_EQ(workspace->autoTranscriptionQueue().snapshot().items.size(), 1);
    const AutoTranscriptionQueueItem added = item(0);
    EXPECT_FALSE(added.id.isNull());
    EXPECT_EQ(added.recordingID, planning.recordingID());
    EXPECT_EQ(added.recording, planning);
    EXPECT_EQ(added.sourceID, inbox);
    EXPECT_EQ(added.model, WhisperModel::multilingualQuality);
    EXPECT_EQ(added.language, TranscriptionLanguage::chinese);
    EXPECT_EQ(added.createdAt, fixture.now);
    EXPECT_EQ(added.updatedAt, fixture.now);
    EXPECT_EQ(added.state, AutoTranscriptionQueueState::queued) << "paused: it waits";
    EXPECT_EQ(added.statusDetail, std::nullopt);
    // Also waits for the pending save. That matters for the next step, which deletes the file and
    // expects it to stay away: a late save would bring it back.
    EXPECT_EQ(storedQueue(), workspace->autoTranscriptionQueue().snapshot());

    // Whatever became of its item, a recording is not queued twice, and nothing is saved for it.
    ASSERT_TRUE(QFile::remove(queueFile()));
    // Offers the same recording with other settings. The single item and the absent file show that
    // the second offer neither added anything nor caused a save.
    enqueue(planning, transcribingInbox());
    EXPECT_EQ(workspace->autoTranscriptionQueue().snapshot().items.size(), 1);
    EXPECT_FALSE(QFile::exists(queueFile()));

    // A recording with a saved transcript gets no item at all.
    const MeetingRecording saved = meeting(QStringLiteral("Saved"));
    // Saves the transcript as belonging to this recording, which is the link that makes the queue
    // pass it over.
    ASSERT_TRUE(
        workspace->store().transcripts().persistAssociatedTranscript(transcriptOf(saved.folderPath, saved.folderName), saved));
    enqueue(saved, transcribingInbox());
    EXPECT_EQ(workspace->autoTranscriptionQueue().snapshot().items.size(), 1);

    // A model that cannot run the language, or is not installed, fails its item at once, visibly.
    struct Case {
        QString meeting;
        WhisperModel model;
        TranscriptionLanguage language;
        QString detail;
    };
    // Fast English is not installed, so the Chinese case fails on both counts. Its message names
    // the language, which shows that compatibility is checked before installation.
    const QList<Case> unready = {
        {QStringLiteral("Chinese"), WhisperModel::fastEnglish, TranscriptionLanguage::chinese,
         QStringLiteral("The selected model does not support Chinese.")},
        {QStringLiteral("English"), WhisperModel::fastEnglish, TranscriptionLanguage::english,
         QStringLiteral("Fast English is not installed. Install it, then retry.")},
    };
    for (const Case &test : unready) {
        enqueue(
            meeting(test.meeting), transcribingInbox(test.model, test.language));
        // New items go to the end of the list, failed ones included, so the last one belongs to
        // this case.
        const AutoTranscriptionQueueItem failed = workspace->autoTranscriptionQueue().snapshot().items.last();
        EXPECT_EQ(failed.state, AutoTranscriptionQueueState::failed) << test.meeting.toStdString();
        EXPECT_EQ(failed.statusDetail, test.detail);
    }
    EXPECT_EQ(storedQueue(), workspace->autoTranscriptionQueue().snapshot());
    // These failures are told in the items themselves and raise no error message.
    EXPECT_EQ(workspace->statusAlerts().errorMessage(), std::nullopt);
}

// Starts from a stored queue with one item per situation: waiting, failed for a missing model,
// failed for an unsuited language, and completed. The later calls refer to the items by their
// place in this list.
TEST_F(AutoTranscriptionQueueTest, CancelAndRetryWorkOnTheItemsOwnStateModelAndLanguage)
{
    // With Fast English as the only model, the Multilingual item meets a missing model, while the
    // Chinese item has its model installed but cannot use it.
    installModel(WhisperModel::fastEnglish);
    const MeetingRecording queued = meeting(QStringLiteral("Queued"));
    const MeetingRecording missing = meeting(QStringLiteral("Missing"));
    const MeetingRecording chinese = meeting(QStringLiteral("Chinese"));
    const MeetingRecording done = meeting(QStringLiteral("Done"));
    // The queue is paused, so the first item stays queued until it is canceled below, although its
    // model is ready.
    relaunchWith({.isPaused = true,
                  .items = {storedItem(queued, AutoTranscriptionQueueState::queued),
                            storedItem(missing, AutoTranscriptionQueueState::failed, WhisperModel::multilingualQuality),
                            storedItem(chinese, AutoTranscriptionQueueState::failed, WhisperModel::fastEnglish,
                                       TranscriptionLanguage::chinese),
                            storedItem(done, AutoTranscriptionQueueState::completed)}});
    const AutoTranscriptionQueueSnapshot before = workspace->autoTranscriptionQueue().snapshot();
    // Moves the clock on, so that a call that ought to do nothing would give itself away by a new
    // updatedAt.
    fixture.now = fixture.now.addSecs(30);

    // Nothing to do for an unknown id, a retry of work that is not over, or a cancel of finished work.
    workspace->autoTranscriptionQueue().cancel(QUuid::createUuid());
    workspace->autoTranscriptionQueue().retry(QUuid::createUuid());
    workspace->autoTranscriptionQueue().retry(item(0).id);
    workspace->autoTranscriptionQueue().retry(item(3).id);
    workspace->autoTranscriptionQueue().cancel(item(3).id);
    // Compares the whole snapshot, which covers the times and details as well as the states.
    EXPECT_EQ(workspace->autoTranscriptionQueue().snapshot(), before);

    workspace->autoTranscriptionQueue().cancel(item(0).id);
    EXPECT_EQ(item(0).state, AutoTranscriptionQueueState::canceled);
    EXPECT_EQ(item(0).statusDetail, QStringLiteral("Canceled"));
    EXPECT_EQ(item(0).updatedAt, fixture.now);

    // A refused retry leaves the item failed and changes its detail to say what is still in the
    // way. Its updatedAt stays at the stored time, although the clock has moved 30 seconds.
    workspace->autoTranscriptionQueue().retry(item(1).id);
    EXPECT_EQ(item(1).state, AutoTranscriptionQueueState::failed);
    EXPECT_EQ(item(1).statusDetail, QStringLiteral("Multilingual is still missing. Install it before retrying."));
    EXPECT_EQ(item(1).updatedAt, before.items[1].updatedAt);
    // The model is installed here, so the message is about the language and points to the folder's
    // settings.
    workspace->autoTranscriptionQueue().retry(item(2).id);
    EXPECT_EQ(item(2).state, AutoTranscriptionQueueState::failed);
    EXPECT_EQ(item(2).statusDetail,
              QStringLiteral("The configured model is incompatible with this language. Change the watched-root "
                             "configuration for future recordings."));

    // Another 30 seconds, so that the time of the retry cannot be mistaken for the time of the
    // cancel.
    fixture.now = fixture.now.addSecs(30);
    workspace->autoTranscriptionQueue().retry(item(0).id);
    EXPECT_EQ(item(0).state, AutoTranscriptionQueueState::queued);
    EXPECT_EQ(item(0).statusDetail, std::nullopt);
    EXPECT_EQ(item(0).updatedAt, fixture.now);
    // The retry renews updatedAt but neither createdAt nor the id. The visible list is sorted by
    // createdAt, so a new value there would move the item.
    EXPECT_EQ(item(0).createdAt, before.items[0].createdAt);
    EXPECT_EQ(item(0).id, before.items[0].id) << "it keeps its place in the queue";
    EXPECT_EQ(storedQueue(), workspace->autoTranscriptionQueue().snapshot());
}

// The order follows createdAt, and items queued at the same moment keep the order in which they
// are stored.
TEST_F(AutoTranscriptionQueueTest, TheVisibleItemsLeaveOutCompletedOnesAndFollowTheTimeTheyWereQueued)
{
    QList<AutoTranscriptionQueueItem> items;
    // Seconds after the fixture's time. Sorted they give Done 0, EarlyFirst 10, EarlySecond 10 and
    // Late 20; without the completed one, the last three remain. Done would come first if it were
    // not left out.
    const QList<std::pair<QString, int>> queued = {
        {QStringLiteral("Late"), 20}, {QStringLiteral("Done"), 0}, {QStringLiteral("EarlyFirst"), 10},
        {QStringLiteral("EarlySecond"), 10}};
    for (const auto &[name, second] : queued) {
        // The others are stored as failed, so nothing starts even though this queue is not paused.
        AutoTranscriptionQueueItem stored = storedItem(
            meeting(name), name == QStringLiteral("Done") ? AutoTranscriptionQueueState::completed
                                                          : AutoTranscriptionQueueState::failed);
        stored.createdAt = fixture.now.addSecs(second);
        items.append(stored);
    }
    relaunchWith({.isPaused = false, .items = items});

    QStringList visible;
    const AutoTranscriptionQueueController &queue = workspace->autoTranscriptionQueue();
    for (const AutoTranscriptionQueueItem &shown : queue.visibleAutoTranscriptionQueueItems())
        visible.append(shown.recording.folderName);
    EXPECT_EQ(visible,
              (QStringList{QStringLiteral("EarlyFirst"), QStringLiteral("EarlySecond"), QStringLiteral("Late")}));
}

// Covers both directions of the pause being saved, then a store that can neither load nor save.
TEST_F(AutoTranscriptionQueueTest, PausingIsSavedAndAFailedSaveIsShownWhileTheQueueKeepsTheChange)
{
    workspace->autoTranscriptionQueue().setPaused(true);
    EXPECT_TRUE(storedQueue().isPaused);
    workspace->autoTranscriptionQueue().setPaused(false);
    EXPECT_FALSE(storedQueue().isPaused);

    // The queue's folder is a file: loading fails (paused, said at start-up), and so does every save.
    QTemporaryDir elsewhere;
    const QString notAFolder = elsewhere.filePath(QStringLiteral("queue"));
    writeTextFile(notAFolder, "a file");
    WorkspaceCollaborators broken = collaborators();
    broken.autoTranscriptionQueueStore = std::make_shared<const AutoTranscriptionQueueStore>(notAFolder);
    rebuild(std::move(broken));
    ASSERT_TRUE(workspace->autoTranscriptionQueue().snapshot().isPaused);
    // Clears the message about the failed load, so that the one checked below must come from the
    // save.
    workspace->statusAlerts().setErrorMessage(std::nullopt);

    workspace->autoTranscriptionQueue().setPaused(false);
    // Tries the same save directly to learn the system's reason, which the expected message then
    // quotes. The wording is thus not fixed in the test.
    const VoidResult refused = AutoTranscriptionQueueStore(notAFolder).save(AutoTranscriptionQueueSnapshot{});
    ASSERT_FALSE(refused);
    ASSERT_TRUE(waitUntil([&] { return !workspace->autoTranscriptionQueue().isSavingQueue(); }));
    EXPECT_EQ(workspace->statusAlerts().errorMessage(),
              QStringLiteral("The automatic transcription queue could not be saved: ") + refused.error().message
                  + QStringLiteral("\n\n") + UnsavedWrites::keptNotice);
    // The failed save does not undo the change: the queue in memory runs on unpaused.
    EXPECT_FALSE(workspace->autoTranscriptionQueue().snapshot().isPaused);
}

// A change the disk cannot take is told once and kept: it reaches the file by itself once the disk takes writes
// again, with no further change of the queue to carry it, and until then quitting has to ask first.
TEST_F(AutoTranscriptionQueueTest, AChangeTheDiskCannotTakeIsWrittenOnceItCan)
{
    AutoTranscriptionQueueController &queue = workspace->autoTranscriptionQueue();
    // Puts an unpaused state on the disk first. The paused state expected at the end can then come
    // only from the changes made while writing failed.
    queue.setPaused(false);
    ASSERT_FALSE(storedQueue().isPaused);
    workspace->statusAlerts().setErrorMessage(std::nullopt);
    {
        // For the length of this block a file may not grow past 16 bytes, which is too few for the
        // queue, so the saves fail with EFBIG. Leaving the block lifts the limit.
        const FileSizeLimit full(16);
        for (const bool paused : {true, false, true})
            queue.setPaused(paused);
        // Must be waited for inside the block. A save still running after the limit is lifted
        // could succeed, and there would be no error to check.
        ASSERT_TRUE(waitUntil([&] { return !queue.isSavingQueue(); }));
    }
    const QString error = workspace->statusAlerts().errorMessage().value_or(QString());
    EXPECT_TRUE(error.startsWith(QStringLiteral("The automatic transcription queue could not be saved: ")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << error.toStdString();
    // Three changes were asked for, but the notice that they are kept appears a single time.
    EXPECT_EQ(error.count(UnsavedWrites::keptNotice), 1) << error.toStdString();
    EXPECT_TRUE(workspace->unsavedWrites().mustSettleBeforeQuitting());

    // Nothing touches the queue from here on, so the write that settles this is the controller's
    // own later attempt. Ten seconds leave room for it to come round.
    ASSERT_TRUE(waitUntil([&] { return !workspace->unsavedWrites().mustSettleBeforeQuitting(); }, 10'000));
    EXPECT_TRUE(storedQueue().isPaused);
}

TEST_F(AutoTranscriptionQueueTest, SavesWaitOnTheirWorkerNeverTheWindowAndTheLastStateAskedForLands)
{
    AutoTranscriptionQueueController &queue = workspace->autoTranscriptionQueue();
    // The result is not checked, because it makes no difference whether a queue file was there
    // already.
    QFile::remove(queueFile());
    {
        HeldFile held(queueFile());
        ASSERT_TRUE(held.isMade());
        QElapsedTimer changing;
        changing.start();
        // Ends on true after alternating, so a save landing out of order could leave false in the
        // file.
        for (const bool paused : {true, false, true, false, true})
            queue.setPaused(paused);
        // The file is released further down by this same thread. A setPaused() that wrote the file
        // itself would therefore be stuck before reaching that line.
        EXPECT_LT(changing.elapsed(), 1000) << "the window's thread waited for the queue file";
        EXPECT_TRUE(queue.isSavingQueue());
        held.release();
        ASSERT_TRUE(waitUntil([&] { return !queue.isSavingQueue(); }));
    }
    // Each save writes the whole queue anew, in the order asked: an earlier state never lands over a later one.
    EXPECT_TRUE(storedQueue().isPaused);
}

// Changes the settings of a watched folder and checks the stored source, the controller's list,
// and the sentence shown to the user.
TEST_F(AutoTranscriptionQueueTest, AFoldersImportModeIsStoredWithItsModelAndLanguageAndReported)
{
    arrive(inbox, QStringLiteral("Kickoff"), fixture.now.addSecs(-600));
    watch(inbox);
    const RecordingSource before = stored(inbox);

    workspace->autoTranscriptionQueue().setWatchedRootImportMode(
        WatchedRootImportMode::addAndTranscribe, WhisperModel::multilingualQuality, TranscriptionLanguage::autoDetect,
        inbox);
    // Starts from the source as it was stored, so the comparison also proves that no other field
    // was changed.
    RecordingSource expected = before;
    expected.importMode = WatchedRootImportMode::addAndTranscribe;
    expected.transcriptionModel = WhisperModel::multilingualQuality;
    expected.transcriptionLanguage = TranscriptionLanguage::autoDetect;
    EXPECT_EQ(stored(inbox), expected);
    // The list held in memory must match the stored one right after the change, without a reload.
    EXPECT_EQ(workspace->recordings().recordingSources(), sourceStore().sources());
    const QString queuing = QStringLiteral(
        "New stable recordings will be queued for local transcription with Multilingual in Auto-detect.");
    EXPECT_EQ(workspace->watching().watchedRecordingNotice(), queuing);
    EXPECT_EQ(workspace->statusAlerts().statusText(), queuing);
    EXPECT_FALSE(QFile::exists(queueFile())) << "the queue is not touched";

    // A folder that is not remembered changes nothing, but the choice is still reported.
    workspace->autoTranscriptionQueue().setWatchedRootImportMode(
        WatchedRootImportMode::inboxOnly, WhisperModel::fastEnglish, TranscriptionLanguage::english,
        QStringLiteral("/nowhere"));
    EXPECT_EQ(stored(inbox), expected);
    EXPECT_EQ(workspace->statusAlerts().statusText(),
              QStringLiteral("New stable recordings will be added to the inbox only."));
}

// The checks run in a fixed order: import mode, then language, then installed model. A case can
// fail several of them, and the first one found is the one named.
TEST_F(AutoTranscriptionQueueTest, TheConfigurationStatusNamesTheFirstThingThatKeepsQueuedWorkFromRunning)
{
    installModel(WhisperModel::fastEnglish);
    struct Case {
        RecordingSource source;
        QString status;
    };
    // This source pairs Fast English with Chinese, which cannot work, yet the expected status is
    // about the mode: a folder that does not transcribe is not told about its model.
    RecordingSource inboxOnly = transcribingInbox(WhisperModel::fastEnglish, TranscriptionLanguage::chinese);
    inboxOnly.importMode = WatchedRootImportMode::inboxOnly;
    // Fast English is installed, so the second case can fail on its language alone. Multilingual
    // is not, and it accepts auto-detection, so the third case gets as far as the missing model.
    const QList<Case> cases = {
        {inboxOnly, QStringLiteral("No automatic transcription")},
        {transcribingInbox(WhisperModel::fastEnglish, TranscriptionLanguage::chinese),
         QStringLiteral("Incompatible: choose Multilingual for Chinese")},
        {transcribingInbox(WhisperModel::multilingualQuality, TranscriptionLanguage::autoDetect),
         QStringLiteral("Model missing: install Multilingual before queued work can run")},
        {transcribingInbox(WhisperModel::fastEnglish, TranscriptionLanguage::english),
         QStringLiteral("Ready \u00b7 local sequential queue")},
    };
    for (const Case &test : cases)
        EXPECT_EQ(workspace->autoTranscriptionQueue().configurationStatus(test.source), test.status);
}
