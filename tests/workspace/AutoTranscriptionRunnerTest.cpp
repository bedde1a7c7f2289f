#include "AutoTranscriptionTest.h"
#include "EventLoopWaiting.h"
#include "MediaFixtures.h"
#include "TranscriptBuilders.h"
#include "platform/FileContents.h"
#include "services/AutoTranscriptionQueueStore.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/BackgroundWork.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/WorkspaceCollaborators.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <optional>

namespace {

// The runs go through the application's own whisper tool (the stand-in) and the real diarization engine.
class AutoTranscriptionRunnerTest : public AutoTranscriptionTest {
protected:
    // GoogleTest builds a new fixture object for each test, so every test body starts with the
    // tool installed and a freshly rebuilt workspace.
    AutoTranscriptionRunnerTest()
    {
        installWhisper();
        rebuild(collaborators());
    }

    // Reads through the store rather than from what the window shows. A failed load and a
    // recording without a transcript both give nullopt, so an empty answer does not tell the two
    // apart.
    std::optional<TranscriptDocument> savedTranscript(const MeetingRecording &recording) const
    {
        const Result<std::optional<TranscriptDocument>> loaded = workspace->store().transcripts().load(recording);
        return loaded ? *loaded : std::nullopt;
    }

    // Gives nullopt when the recording has no entry at all, which differs from an entry of
    // notTranscribed: an item settled before its run began leaves nullopt, a cancelled run leaves
    // notTranscribed.
    std::optional<RecordingStatus> status(const MeetingRecording &recording) const
    {
        const auto found = workspace->recordings().recordingStatuses().constFind(recording.recordingID());
        return found != workspace->recordings().recordingStatuses().constEnd() ? std::optional(*found) : std::nullopt;
    }

    // Set to "1" by tests that need a run which does not end by itself, so that cancelling,
    // reloading or destroying is sure to meet it in progress.
    static constexpr auto hangVariable = "WHISPER_STAND_IN_HANG";
};

// Both details go with the state completed, so only the detail tells a run that saved its own
// transcript from one that found another in place.
const QString savedDetail = QStringLiteral("Transcript saved locally");
const QString skippedDetail = QStringLiteral("Skipped because a transcript already exists");

} // namespace

TEST_F(AutoTranscriptionRunnerTest, AnItemIsTranscribedWithItsModelSavedAndShownStepByStep)
{
    // Long enough for the run to be seen in progress before it ends.
    ScopedEnvironment slow("WHISPER_STAND_IN_SLEEP_MS", "500");
    const QString folder = folders.meeting(QStringLiteral("Inbox/Planning"), fixture.now.addSecs(-600),
                                           {{QStringLiteral("chat.txt"), "09:00 Alice: hello"}});
    importAndWait(inbox);
    const MeetingRecording planning = parsed(folder);
    ASSERT_EQ(workspace->recordings().recording(), planning) << "the one meeting is open";
    // Has to come before the item is enqueued, or the first details of the run would be missed.
    followFirstItemDetails();

    enqueue(planning, transcribingInbox());
    // The runner takes the item once a worker has looked for a saved transcript of it.
    EXPECT_TRUE(waitUntil([&] { return status(planning) == RecordingStatus::inProgress; }));
    EXPECT_TRUE(workspace->autoTranscriptionQueue().isAutoTranscribing());
    ASSERT_TRUE(waitForOutcome(0));

    EXPECT_EQ(item(0).state, AutoTranscriptionQueueState::completed);
    // The whole list is compared, so a missing, extra or reordered step fails. "Transcribing
    // locally" is expected twice: once when the item is taken, and again after the audio has been
    // prepared.
    EXPECT_EQ(firstItemDetails,
              (QStringList{QStringLiteral("Transcribing locally"), QStringLiteral("Preparing audio"),
                           QStringLiteral("Transcribing locally"), QStringLiteral("Preparing speaker identification"),
                           savedDetail}));
    EXPECT_FALSE(workspace->autoTranscriptionQueue().isAutoTranscribing());
    const std::optional<TranscriptDocument> saved = savedTranscript(planning);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->body.isEmpty());
    EXPECT_EQ(saved->recordingFolderPath, planning.folderPath);
    EXPECT_EQ(saved->title, QStringLiteral("Planning"));
    ASSERT_TRUE(saved->transcriptionMetadata);
    EXPECT_EQ(saved->transcriptionMetadata->model, WhisperModel::fastEnglish);
    EXPECT_EQ(saved->transcriptionMetadata->requestedLanguage, TranscriptionLanguage::english);
    EXPECT_EQ(saved->sourceArtifacts.size(), 1) << "the chat file's snapshot";
    EXPECT_TRUE(readStandInLog(standIn.logPath).contains(QStringLiteral("argument en")));
    EXPECT_EQ(status(planning), RecordingStatus::transcriptSaved);
    // Polled rather than read once, because the search may count the new transcript later than the
    // item settles.
    EXPECT_TRUE(waitUntil([&] { return workspace->archiveSearch().savedTranscriptCount() == 1; }));
    ASSERT_TRUE(workspace->shownTranscript().transcript()) << "the open recording shows its new transcript";
    EXPECT_EQ(workspace->shownTranscript().transcript()->body, saved->body);
    EXPECT_EQ(workspace->shownTranscript().transcript()->recordingFolderPath, saved->recordingFolderPath);
    // A second store on the same archive reads the queue from disk, which shows that the outcome
    // was written and not only held by the controller.
    const Result<AutoTranscriptionQueueSnapshot> stored = AutoTranscriptionQueueStore(fixture.archive).load();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->items.first().statusDetail, savedDetail);
    EXPECT_EQ(workspace->statusAlerts().errorMessage(), std::nullopt);
}

// The tool is missing for all four items, yet only the last one reports it. The others are settled
// by checks that come earlier: a saved transcript, a model that is not installed, a model that
// does not fit the language.
TEST_F(AutoTranscriptionRunnerTest, ItemsThatCannotRunAreSettledAtTheirTurnAndTheRunnerGoesOn)
{
    // No tool of any kind this time; the English model's file is there.
    QFile::remove(QDir(fixture.whisper.resourceFolder).filePath(QStringLiteral("Whisper/bin/whisper-cli")));
    const MeetingRecording saved = meeting(QStringLiteral("Saved"));
    const MeetingRecording missing = meeting(QStringLiteral("Missing"));
    const MeetingRecording chinese = meeting(QStringLiteral("Chinese"));
    const MeetingRecording unconfigured = meeting(QStringLiteral("Unconfigured"));
    ASSERT_TRUE(
        workspace->store().transcripts().persistAssociatedTranscript(transcriptOf(saved.folderPath, saved.folderName), saved));
    // The stored queue starts paused, so nothing is settled before the test resumes it. The third
    // item pairs fastEnglish with Chinese, which makes it fail on the language although the
    // English model's file is present.
    relaunchWith({.isPaused = true,
                  .items = {storedItem(saved, AutoTranscriptionQueueState::queued),
                            storedItem(missing, AutoTranscriptionQueueState::queued, WhisperModel::multilingualQuality),
                            storedItem(chinese, AutoTranscriptionQueueState::queued, WhisperModel::fastEnglish,
                                       TranscriptionLanguage::chinese),
                            storedItem(unconfigured, AutoTranscriptionQueueState::queued)}});

    workspace->autoTranscriptionQueue().setPaused(false);
    // Waiting for the last item, index 3, covers the queue: the loop below expects the three
    // before it to have settled by then.
    ASSERT_TRUE(waitForOutcome(3));

    const QString unprepared = fixture.whisper.toolMissingMessage();
    const QList<std::pair<AutoTranscriptionQueueState, QString>> outcomes = {
        {AutoTranscriptionQueueState::completed, skippedDetail},
        {AutoTranscriptionQueueState::failed, QStringLiteral("Multilingual is not installed. Install it, then retry.")},
        {AutoTranscriptionQueueState::failed, QStringLiteral("The configured model is incompatible with Chinese.")},
        {AutoTranscriptionQueueState::failed, unprepared},
    };
    for (qsizetype index = 0; index < outcomes.size(); ++index) {
        EXPECT_EQ(item(index).state, outcomes[index].first) << index;
        EXPECT_EQ(item(index).statusDetail, outcomes[index].second) << index;
    }
    // Only a run that began touches its recording's status.
    for (const MeetingRecording &settled : {saved, missing, chinese})
        EXPECT_EQ(status(settled), std::nullopt) << settled.folderName.toStdString();
    EXPECT_EQ(status(unconfigured), RecordingStatus::needsAttention);
    EXPECT_EQ(workspace->recordings().recordingStatusDetails().value(unconfigured.recordingID()), unprepared);
}

TEST_F(AutoTranscriptionRunnerTest, ATranscriptSavedWhileTheItemRanIsKeptAndTheItemIsSkipped)
{
    // Keeps the tool busy for 1.5 seconds, which leaves time to save another transcript before the
    // run reaches its own save.
    ScopedEnvironment slow("WHISPER_STAND_IN_SLEEP_MS", "1500");
    const MeetingRecording planning = meeting(QStringLiteral("Planning"));
    enqueue(planning, transcribingInbox());
    // By the time the item is in progress, the look for a saved transcript that precedes a run is
    // over. The skip below therefore has to come from the end of the run, not from that first
    // look.
    ASSERT_TRUE(waitUntil([&] { return item(0).state == AutoTranscriptionQueueState::inProgress; }));

    // The user promotes a caption file, or writes a transcript of their own, meanwhile.
    const TranscriptDocument chosen = transcriptOf(planning.folderPath, planning.folderName);
    ASSERT_TRUE(workspace->store().transcripts().saveIfAbsent(chosen, planning));
    ASSERT_TRUE(waitForOutcome(0));

    EXPECT_EQ(item(0).state, AutoTranscriptionQueueState::completed);
    EXPECT_EQ(item(0).statusDetail, skippedDetail);
    const std::optional<TranscriptDocument> kept = savedTranscript(planning);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->body, chosen.body);
    // The run did begin, so the recording's status is updated even though the item was skipped. An
    // item skipped before its run leaves the status untouched.
    EXPECT_EQ(status(planning), RecordingStatus::transcriptSaved);
}

TEST_F(AutoTranscriptionRunnerTest, AFailedRunFailsItsItemMarksItsRecordingAndTheNextItemRuns)
{
    const MeetingRecording vanished = meeting(QStringLiteral("Vanished"));
    const MeetingRecording planning = meeting(QStringLiteral("Planning"));
    // Paused first, so that the folder can be removed before the runner gets to its item.
    // Otherwise the run might read the meeting while it is still there.
    workspace->autoTranscriptionQueue().setPaused(true);
    enqueue(vanished, transcribingInbox());
    enqueue(planning, transcribingInbox());
    ASSERT_TRUE(QDir(vanished.folderPath).removeRecursively());

    workspace->autoTranscriptionQueue().setPaused(false);
    ASSERT_TRUE(waitForOutcome(1));

    EXPECT_EQ(item(0).state, AutoTranscriptionQueueState::failed);
    ASSERT_TRUE(item(0).statusDetail);
    EXPECT_FALSE(item(0).statusDetail->isEmpty());
    EXPECT_EQ(status(vanished), RecordingStatus::needsAttention);
    // The recording carries the same words as its item. The text itself is not fixed here, only
    // that it is not empty.
    EXPECT_EQ(workspace->recordings().recordingStatusDetails().value(vanished.recordingID()), item(0).statusDetail);
    EXPECT_EQ(item(1).state, AutoTranscriptionQueueState::completed);
    EXPECT_EQ(item(1).statusDetail, savedDetail);
}

TEST_F(AutoTranscriptionRunnerTest, ATranscriptThatCannotBeSavedFailsItsItemWithTheReason)
{
    const MeetingRecording planning = meeting(QStringLiteral("Planning"));
    // The archive's transcript folder is a file: every lookup and save of a transcript fails.
    const QString transcripts = QDir(fixture.archive).filePath(QStringLiteral("Transcripts"));
    ASSERT_TRUE(QDir(transcripts).removeRecursively());
    writeTextFile(transcripts, "not a folder");
    // The failure of this lookup supplies the expected message, so the test does not have to spell
    // out the error's wording.
    const Result<std::optional<QString>> lookup = workspace->store().transcripts().savedTranscriptURL(planning);
    ASSERT_FALSE(lookup);

    enqueue(planning, transcribingInbox());
    ASSERT_TRUE(waitForOutcome(0));

    EXPECT_EQ(item(0).state, AutoTranscriptionQueueState::failed);
    EXPECT_EQ(item(0).statusDetail, lookup.error().message);
    EXPECT_EQ(status(planning), RecordingStatus::needsAttention);
    EXPECT_EQ(workspace->recordings().recordingStatusDetails().value(planning.recordingID()), lookup.error().message);
}

TEST_F(AutoTranscriptionRunnerTest, CancellingTheRunningItemStopsItsToolAndTheNextItemStartsOnItsOwn)
{
    std::optional<ScopedEnvironment> hang(std::in_place, hangVariable, "1");
    const MeetingRecording first = meeting(QStringLiteral("First"));
    const MeetingRecording second = meeting(QStringLiteral("Second"));
    enqueue(first, transcribingInbox());
    enqueue(second, transcribingInbox());
    ASSERT_TRUE(waitForHangingTool());
    // Read while the first item's tool is the one that hangs, since the second item's run starts a
    // tool of its own.
    const qint64 tool = standInLoggedPid(standIn.logPath);
    // The running tool keeps the environment it was started with and goes on hanging. Without this
    // the second item's tool would hang too and its outcome would never come.
    hang.reset();

    workspace->autoTranscriptionQueue().cancel(item(0).id);
    // Checked without turning the event loop: the item is cancelled inside the call, before the
    // stopped run has come back.
    EXPECT_EQ(item(0).state, AutoTranscriptionQueueState::canceled);
    EXPECT_EQ(item(0).statusDetail, QStringLiteral("Canceled"));
    ASSERT_TRUE(waitForOutcome(1));

    EXPECT_TRUE(processHasEnded(tool));
    // Checked again after the second item has run, because the late end of the stopped run must
    // not overwrite the cancelled state.
    EXPECT_EQ(item(0).state, AutoTranscriptionQueueState::canceled);
    EXPECT_EQ(item(1).state, AutoTranscriptionQueueState::completed);
    EXPECT_EQ(status(first), RecordingStatus::notTranscribed) << "no run of it is left";
    EXPECT_FALSE(savedTranscript(first));
}

TEST_F(AutoTranscriptionRunnerTest, ARunStoppedWithoutItsItemBeingCancelledPutsTheItemBackAndItRunsAgain)
{
    std::optional<ScopedEnvironment> hang(std::in_place, hangVariable, "1");
    const MeetingRecording planning = meeting(QStringLiteral("Planning"));
    followFirstItemDetails();
    enqueue(planning, transcribingInbox());
    ASSERT_TRUE(waitForHangingTool());
    hang.reset();

    // Retried before the stopped run has come back: the run was stopped, but the item wants to run.
    workspace->autoTranscriptionQueue().cancel(item(0).id);
    // No event loop turn is allowed between cancel and retry. The stopped run then comes back to
    // an item that is no longer cancelled, and has to put it back in the queue rather than settle
    // it.
    workspace->autoTranscriptionQueue().retry(item(0).id);
    ASSERT_TRUE(waitForOutcome(0));

    // The detail is passed through on the way to the second run, so it is looked for in the
    // recorded history and not on the finished item.
    EXPECT_TRUE(firstItemDetails.contains(QStringLiteral("Interrupted; ready to resume")));
    EXPECT_EQ(item(0).state, AutoTranscriptionQueueState::completed);
    EXPECT_EQ(item(0).statusDetail, savedDetail);
}

TEST_F(AutoTranscriptionRunnerTest, PausingLetsTheRunningItemFinishAndHoldsTheNextUntilResumed)
{
    ScopedEnvironment slow("WHISPER_STAND_IN_SLEEP_MS", "500");
    const MeetingRecording first = meeting(QStringLiteral("First"));
    const MeetingRecording second = meeting(QStringLiteral("Second"));
    enqueue(first, transcribingInbox());
    enqueue(second, transcribingInbox());
    workspace->autoTranscriptionQueue().setPaused(true);
    ASSERT_TRUE(waitForOutcome(0));
    // Gives a second item that was started in spite of the pause time to show itself. Without it
    // the check for queued could pass too early.
    settle();

    EXPECT_EQ(item(0).state, AutoTranscriptionQueueState::completed);
    EXPECT_EQ(item(1).state, AutoTranscriptionQueueState::queued);
    workspace->autoTranscriptionQueue().setPaused(false);
    ASSERT_TRUE(waitForOutcome(1));
    EXPECT_EQ(item(1).state, AutoTranscriptionQueueState::completed);
}

TEST_F(AutoTranscriptionRunnerTest, AReloadDuringARunLeavesItsRecordingInProgress)
{
    std::optional<ScopedEnvironment> hang(std::in_place, hangVariable, "1");
    const MeetingRecording planning = meeting(QStringLiteral("Planning"));
    importAndWait(inbox);
    enqueue(planning, transcribingInbox());
    ASSERT_TRUE(waitForHangingTool());

    QCoro::waitFor(workspace->recordingImport().loadRememberedRecordingSourcesInBackground(false));
    EXPECT_EQ(status(planning), RecordingStatus::inProgress);
    // An absent detail and an empty one both read as an empty string here.
    EXPECT_EQ(workspace->recordings().recordingStatusDetails().value(planning.recordingID()), QString());

    // The tool would hang for good, so the test ends the run itself and waits until the runner is
    // idle and the status has moved on.
    workspace->autoTranscriptionQueue().cancel(item(0).id);
    ASSERT_TRUE(waitUntil([&] {
        return !workspace->autoTranscriptionQueue().isAutoTranscribing()
            && status(planning) != RecordingStatus::inProgress;
    }));
}

TEST_F(AutoTranscriptionRunnerTest, AnItemCutOffByTheEndOfTheLastLaunchReturnsToTheQueueAndRuns)
{
    const MeetingRecording planning = meeting(QStringLiteral("Planning"));
    // Two meetings, so that the reload lists them instead of opening one.
    meeting(QStringLiteral("Other"));
    // Together with the stored item below, this is the state an interrupted launch leaves: index
    // and queue both say in progress, while no run exists.
    ASSERT_TRUE(workspace->store().recordingIndex().upsertRecordingIndexEntry(planning, RecordingStatus::inProgress, std::nullopt));
    relaunchWith({.isPaused = false, .items = {storedItem(planning, AutoTranscriptionQueueState::inProgress)}});

    EXPECT_EQ(item(0).state, AutoTranscriptionQueueState::queued);
    EXPECT_EQ(item(0).statusDetail, QStringLiteral("Interrupted by relaunch; ready to resume"));
    importAndWait(inbox);
    // The import finds an in-progress entry with no live run behind it and marks it as
    // interrupted. With a live run, as in the reload test above, the status stays in progress.
    EXPECT_EQ(status(planning), RecordingStatus::needsAttention);
    EXPECT_EQ(workspace->recordings().recordingStatusDetails().value(planning.recordingID()),
              QStringLiteral("The previous transcription was interrupted."));

    workspace->autoTranscriptionQueue().startAutoTranscriptionQueueIfNeeded();
    ASSERT_TRUE(waitForOutcome(0));
    EXPECT_EQ(item(0).statusDetail, savedDetail);
    EXPECT_EQ(status(planning), RecordingStatus::transcriptSaved);
}

TEST_F(AutoTranscriptionRunnerTest, DestroyingTheViewModelDuringARunWritesNothingAfterwards)
{
    std::optional<ScopedEnvironment> hang(std::in_place, hangVariable, "1");
    const MeetingRecording planning = meeting(QStringLiteral("Planning"));
    enqueue(planning, transcribingInbox());
    ASSERT_TRUE(waitForHangingTool());
    const qint64 tool = standInLoggedPid(standIn.logPath);
    // A queue save still under way would change the file after the snapshot below and look like a
    // write made after the destruction.
    ASSERT_TRUE(waitUntil([&] { return !workspace->autoTranscriptionQueue().isSavingQueue(); }));
    const QString index = QDir(fixture.archive).filePath(RecordingIndexStore::fileName);
    const Result<QByteArray> queueBefore = readFileContents(queueFile());
    const Result<QByteArray> indexBefore = readFileContents(index);

    workspace.reset();
    // The waits follow the way a late write would travel: the tool ends, the workers waiting on it
    // finish, and then the event loop delivers whatever they posted. In another order a later
    // stage could still be pending when the files are compared.
    ASSERT_TRUE(waitUntil([&] { return processHasEnded(tool); }));
    backgroundThreadPool(BackgroundPriority::userInitiated)->waitForDone();
    settle();

    EXPECT_EQ(readFileContents(queueFile()), queueBefore);
    EXPECT_EQ(readFileContents(index), indexBefore);
    // The workspace is gone, so a store of its own reads the archive. A failed load counts as no
    // transcript.
    EXPECT_FALSE(TranscriptStore(fixture.archive).transcripts().load(planning).value_or(std::nullopt));
}
