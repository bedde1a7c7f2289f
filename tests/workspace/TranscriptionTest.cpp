// Transcribing the open recording and every untranscribed recording of the list, through the real
// transcription service with the whisper stand-in, over meeting folders with real speech.

#include "EventLoopWaiting.h"
#include "HeldFile.h"
#include "MainThreadWatchdog.h"
#include "MediaFixtures.h"
#include "QStringPrinting.h"
#include "RecordingImporting.h"
#include "TranscriptBuilders.h"
#include "TranscriptionWorkspaceTest.h"
#include "models/TranscriptionError.h"
#include "platform/FileContents.h"
#include "services/RecordingIndexStore.h"
#include "services/TranscriptArchive.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/BackgroundWork.h"
#include "workspace/ExistingTranscriptIntakeController.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/TranscriptionController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

// One WebVTT cue from second 1 to second 3, with its speaker in a voice tag. Its words differ from
// "Hello from the meeting.", the text the tests look for in a transcribed body, so a body made
// from this caption file could not pass for the tool's output.
const QByteArray captions("WEBVTT\n\n00:00:01.000 --> 00:00:03.000\n<v Ana>Hello everyone\n");

// Each call makes a new id, so two calls with the same arguments give different bookmarks. A test
// that later compares with the saved file has to keep the returned value. The creation time is
// fixed and in UTC, which keeps it independent of the machine's clock and time zone.
ReviewBookmark bookmarkAt(double seconds, const QString &label)
{
    return {QUuid::createUuid(), seconds, label, QString(), QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC)};
}

// A saved transcript with a bookmark and a colour of its own for "Speaker 1", as a user leaves one.
TranscriptDocument reviewedTranscript(const MeetingRecording &recording, int speakerOneSlot,
                                      const ReviewBookmark &bookmark)
{
    // Starts from the plain transcript of the recording and then replaces the two things a new run
    // must carry over: the colour slots and the bookmarks. Callers pass slot 6 or 3 for "Speaker
    // 1", so a slot taken from the wrong recording shows up as a different number.
    TranscriptDocument transcript = transcriptOf(recording.folderPath, recording.folderName);
    transcript.speakerPaletteSlots = {{QStringLiteral("Speaker 1"), speakerOneSlot}, {QStringLiteral("Speaker 2"), 7}};
    transcript.reviewBookmarks = {bookmark};
    return transcript;
}

// Adds the steps these tests repeat. Starting a run returns while the work goes on, so the helpers
// wait with waitUntil for the controller's own flags to fall. Those that assert return void
// because the ASSERT macros need it; a failed one leaves the helper, not the test that called it.
class TranscriptionTest : public TranscriptionWorkspaceTest {
protected:
    // A run that fails before its first step ends at once.
    void transcribeAndWait()
    {
        // This works because transcribe() sets isTranscribing() before it returns; the wait would
        // otherwise end before the run had begun. A finished, failed or refused run looks the same
        // here, so callers check the status text and the saved file afterwards.
        workspace->transcription().transcribe();
        ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isTranscribing(); }, runTimeoutMs));
    }

    void transcribeAllAndWait()
    {
        // A batch has two phases with a flag each. While it prepares, isBatchTranscribing() is
        // still false, so waiting for that flag alone would end at once. The order of the two
        // waits therefore matters. A batch that ends in its preparation passes both.
        workspace->transcription().transcribeAllRecordings();
        ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isPreparingBatch(); }));
        ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isBatchTranscribing(); }, runTimeoutMs));
    }

    void save(const TranscriptDocument &transcript, const MeetingRecording &recording) const
    {
        // Goes straight to the store, without the controllers. The tests call it before
        // importAndWait, so that the import already finds the transcript and lists the recording
        // as transcribed.
        ASSERT_TRUE(workspace->store().transcripts().persistAssociatedTranscript(transcript, recording));
    }

    QString detail(const MeetingRecording &recording) const
    {
        // Looked up by recording ID. A recording without a detail gives an empty string, so
        // comparing with a message also checks that there is one.
        return workspace->recordings().recordingStatusDetails().value(recording.recordingID());
    }
};

TEST_F(TranscriptionTest, AManualRunShowsEachStepThenShowsAndSavesTheTranscript)
{
    const MeetingRecording weekly =
        parsed(folders.meeting(QStringLiteral("Inbox/Weekly"), at(9), {{QStringLiteral("captions.vtt"), captions}}));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    ASSERT_EQ(workspace->recordings().recording(), weekly) << "the one recording of the folder opens";
    EXPECT_TRUE(workspace->transcription().canTranscribe());
    // Starts listening after the import, whose own status texts would otherwise stand in front of
    // the run's steps in the exact list compared below.
    recordStatusTexts();

    workspace->transcription().transcribe();
    // Checked with no event loop in between: the flag, the disabled button and the recording's
    // status must all change inside transcribe() itself, or a second click could start another
    // run.
    EXPECT_TRUE(workspace->transcription().isTranscribing());
    EXPECT_FALSE(workspace->transcription().canTranscribe());
    EXPECT_EQ(status(weekly), RecordingStatus::inProgress);
    ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isTranscribing(); }, runTimeoutMs));

    // The whole list is compared, so a step that is left out, repeated or out of order fails the
    // test, not just a wrong last text.
    EXPECT_EQ(statusTexts, (QStringList{QStringLiteral("Preparing local transcription"),
                                        QStringLiteral("Preparing audio"), QStringLiteral("Transcribing locally"),
                                        QStringLiteral("Preparing speaker identification"),
                                        QStringLiteral("Transcript saved locally")}));
    EXPECT_EQ(workspace->statusAlerts().errorMessage(), std::nullopt);
    EXPECT_EQ(status(weekly), RecordingStatus::transcriptSaved);
    // The count comes from a lookup that may still be under way when the run ends, so it is waited
    // for rather than read once.
    EXPECT_TRUE(waitUntil([&] { return workspace->archiveSearch().savedTranscriptCount() == 1; }));
    EXPECT_TRUE(workspace->transcription().canTranscribe()) << "it may be transcribed again";

    const std::optional<TranscriptDocument> saved = savedTranscript(weekly);
    ASSERT_TRUE(saved);
    ASSERT_TRUE(workspace->shownTranscript().transcript());
    // Screen and file are compared with each other as well as with the expected words: the run has
    // to show the same body that it wrote.
    EXPECT_EQ(workspace->shownTranscript().transcript()->body, saved->body);
    EXPECT_EQ(workspace->shownTranscript().transcript()->sourceArtifacts.size(), 1);
    EXPECT_TRUE(saved->body.contains(QStringLiteral("Hello from the meeting."))) << saved->body.toStdString();
    ASSERT_EQ(saved->sourceArtifacts.size(), 1);
    EXPECT_EQ(saved->sourceArtifacts.first().originalPath, weekly.folderPath + QStringLiteral("/captions.vtt"));
    // The snapshot takes its time from the fixture's clock, which is why an exact comparison
    // holds.
    EXPECT_EQ(saved->sourceArtifacts.first().snapshotAt, fixture.now);
    ASSERT_TRUE(saved->transcriptionMetadata);
    EXPECT_EQ(saved->transcriptionMetadata->model, WhisperModel::fastEnglish);
    EXPECT_EQ(workspace->transcription().detectedTranscriptionLanguageText(), std::nullopt)
        << "English was chosen, not detected";
}

// The supporting files are read again as the run ends, on a worker: a caption file that holds its reader (as one
// on a slow or unreachable disk does) never holds the window.
TEST_F(TranscriptionTest, TheSupportingFilesAreSnapshottedOffTheWindowsThread)
{
    const MeetingRecording weekly =
        parsed(folders.meeting(QStringLiteral("Inbox/Weekly"), at(9), {{QStringLiteral("captions.vtt"), captions}}));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    const QString captionsPath = weekly.folderPath + QStringLiteral("/captions.vtt");
    // The import has already met the ordinary file. The held one takes over its path only now, so
    // that the run's own reading of the supporting files is what gets held up.
    ASSERT_TRUE(QFile::remove(captionsPath));
    const HeldFile held(captionsPath, std::chrono::seconds(2));
    ASSERT_TRUE(held.isMade());
    // Made after the import and the swap of the files, so that the gaps it measures belong to the
    // run and not to the preparation of the test.
    const MainThreadWatchdog watchdog;

    transcribeAndWait();

    // The file holds its reader for 2 seconds and the limit is 1 second. Reading it on the
    // window's thread would leave a gap of about 2000 ms and fail, while ordinary delays have 1000
    // ms to spare.
    EXPECT_LT(watchdog.longestGapMilliseconds(), 1000) << "the window's thread waited for the caption file";
    EXPECT_EQ(status(weekly), RecordingStatus::transcriptSaved);
    const std::optional<TranscriptDocument> saved = savedTranscript(weekly);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->sourceArtifacts.size(), 1);
    // The artifact is still recorded, with 0 bytes. This also shows that the run read the held
    // file and not the caption text that the import had seen, which is longer than that.
    EXPECT_EQ(saved->sourceArtifacts.first().byteCount, 0) << "the held file is empty";
}

// A run that heard nothing keeps its empty transcript, and says so rather than that a transcript was saved.
TEST_F(TranscriptionTest, ARunThatFindsNoSpeechSaysSo)
{
    const MeetingRecording silent = parsed(folders.meeting(QStringLiteral("Inbox/Silent"), at(9)));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    const QString empty = folders.path(QStringLiteral("empty.json"));
    // A valid result with a language but no segments. The run therefore succeeds and has nothing
    // to write, which is a different case from a tool that fails.
    writeTextFile(empty, R"({"result": {"language": "en"}, "transcription": []})");
    {
        // The variable holds for this block. The wait is inside it too, because the tool is
        // started some time after transcribe() returns and must still find the variable set.
        const ScopedEnvironment transcript("WHISPER_STAND_IN_TRANSCRIPT", empty.toUtf8());
        transcribeAndWait();
    }
    EXPECT_EQ(workspace->statusAlerts().statusText(),
              QStringLiteral("No speech found; an empty transcript was saved locally"));
    EXPECT_EQ(status(silent), RecordingStatus::transcriptSaved);
    ASSERT_TRUE(savedTranscript(silent));
    // Trimmed first, so a body of nothing but line breaks or spaces also counts as empty.
    EXPECT_TRUE(savedTranscript(silent)->body.trimmed().isEmpty()) << savedTranscript(silent)->body.toStdString();
}

TEST_F(TranscriptionTest, TranscribingAgainKeepsBookmarksAndTheColoursOfSpeakersThatRemain)
{
    const MeetingRecording weekly = parsed(folders.meeting(QStringLiteral("Inbox/Weekly"), at(9)));
    const ReviewBookmark decision = bookmarkAt(2, QStringLiteral("Decision"));
    // Saved before the import, so that the recording opens with its bookmark and colours already
    // shown, as the assertion after the import confirms. The run then has an earlier transcript to
    // take them from.
    save(reviewedTranscript(weekly, 6, decision), weekly);
    importAndWait(folders.path(QStringLiteral("Inbox")));
    ASSERT_TRUE(workspace->shownTranscript().transcript());

    transcribeAndWait();
    const std::optional<TranscriptDocument> saved = savedTranscript(weekly);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->body.contains(QStringLiteral("Hello from the meeting.")));
    EXPECT_EQ(saved->reviewBookmarks, QList<ReviewBookmark>{decision});
    // value() gives 0 for a speaker that is not in the map, so the 6 shows both that "Speaker 1"
    // kept its entry and that the colour is the one chosen before.
    EXPECT_EQ(saved->speakerPaletteSlots.value(QStringLiteral("Speaker 1")), 6);
    // The shown transcript needs the carried-over parts too, not just the file: if it lacked them,
    // a later edit that saves what is shown could drop them from the file.
    EXPECT_EQ(workspace->shownTranscript().transcript()->reviewBookmarks, saved->reviewBookmarks);
    EXPECT_EQ(workspace->shownTranscript().transcript()->speakerPaletteSlots, saved->speakerPaletteSlots);
}

TEST_F(TranscriptionTest, AFailedRunShowsItsErrorAndLeavesTheShownTranscript)
{
    const MeetingRecording weekly = parsed(folders.meeting(QStringLiteral("Inbox/Weekly"), at(9)));
    save(transcriptOf(weekly.folderPath, weekly.folderName), weekly);
    importAndWait(folders.path(QStringLiteral("Inbox")));
    // Both are taken before the first failure: the transcript in memory and the exact bytes on
    // disk. Each case is compared with these, so damage done by the first case cannot become the
    // expected state of the second.
    const std::optional<TranscriptDocument> shown = workspace->shownTranscript().transcript();
    const QByteArray file = savedTranscriptBytes(weekly);
    ASSERT_TRUE(shown);

    struct Case {
        const char *name;
        const char *exitCode;
        bool withoutTool;
        QString message;
        QString status;
    };
    // The case without a tool comes last because removeTool() is not undone within the loop; a
    // case after it would fail for want of a tool and not for its own reason. In the first case
    // the exit code 7 must appear in the message, so the code has to travel from the process to
    // the user.
    const Case cases[] = {
        {"the tool fails", "7", false, QStringLiteral("Local Whisper command failed with exit code 7."),
         QStringLiteral("Transcription failed")},
        {"no tool to run", "", true, fixture.whisper.toolMissingMessage(), QStringLiteral("Transcription tool not found")},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const ScopedEnvironment exit("WHISPER_STAND_IN_EXIT", testCase.exitCode);
        if (testCase.withoutTool)
            removeTool();
        // Clears the alert of the case before, so that the message checked below was set by this
        // run.
        workspace->statusAlerts().setErrorMessage(std::nullopt);
        transcribeAndWait();
        EXPECT_EQ(workspace->statusAlerts().errorMessage(), testCase.message);
        EXPECT_EQ(workspace->statusAlerts().statusText(), testCase.status);
        EXPECT_EQ(status(weekly), RecordingStatus::needsAttention);
        // The same message is kept in two places: the alert, which can be dismissed, and the
        // recording's detail, which still explains its status in the list.
        EXPECT_EQ(detail(weekly), testCase.message);
        EXPECT_EQ(workspace->shownTranscript().transcript(), shown);
        EXPECT_EQ(savedTranscriptBytes(weekly), file);
    }
}

TEST_F(TranscriptionTest, CancellingStopsTheToolAndTakesTheStatusFromTheRecordingsOwnSavedTranscript)
{
    const MeetingRecording saved = parsed(folders.meeting(QStringLiteral("Inbox/Saved"), at(9)));
    const MeetingRecording fresh = parsed(folders.meeting(QStringLiteral("Inbox/Fresh"), at(8)));
    save(transcriptOf(saved.folderPath, saved.folderName), saved);
    importAndWait(folders.path(QStringLiteral("Inbox")));
    // Cancelling with no run must change nothing. The text left by the import is still there,
    // where "Cancelling transcription" would have stayed for good, as no run would ever end and
    // replace it.
    workspace->transcription().cancelTranscription();
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("2 recordings found"))
        << "nothing runs: nothing to cancel";
    // Opening it first completes its file, which the runs below must leave as it is then.
    openRecordingAndWait(*workspace, saved);
    const QByteArray savedFile = savedTranscriptBytes(saved);
    // A minute of sleep, so that the run ends because of the cancel and not because the tool
    // finished first.
    const ScopedEnvironment sleep("WHISPER_STAND_IN_SLEEP_MS", "60000");

    struct Case {
        const char *name;
        MeetingRecording transcribed;
        // Opened while the run goes on; none to keep the transcribed recording open.
        std::optional<MeetingRecording> openedMeanwhile;
        RecordingStatus statusAfter;
    };
    // The two cases tell apart where the status after a cancel comes from. In the second, "Fresh"
    // has no file while the transcript of "Saved" is on the screen: a status taken from the shown
    // transcript would be transcriptSaved, one looked up for the recording itself is
    // notTranscribed.
    const Case cases[] = {
        {"its transcript was shown", saved, std::nullopt, RecordingStatus::transcriptSaved},
        // Another recording's transcript is shown when the cancel comes: it says nothing about this one.
        {"another recording's transcript is shown", fresh, saved, RecordingStatus::notTranscribed},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The log is what the waits and the process check read. With the lines of the case before
        // still in it, waitForToolLine would return before the new tool had started, and the pid
        // could be that of the old process.
        QFile::remove(toolLog);
        openRecordingAndWait(*workspace, testCase.transcribed);
        workspace->transcription().transcribe();
        // From this line on the tool is known to be running, so the cancel below has to end a live
        // process and not just a run that is still preparing.
        ASSERT_TRUE(waitForToolLine(QStringLiteral("sleeping")));
        if (testCase.openedMeanwhile)
            openRecordingAndWait(*workspace, *testCase.openedMeanwhile);

        // A reload while the run goes on keeps the recording in progress.
        QCoro::waitFor(workspace->recordingImport().loadRememberedRecordingSourcesInBackground(false));
        EXPECT_EQ(status(testCase.transcribed), RecordingStatus::inProgress);
        // A batch waits for the run: it would take the run's cancel away.
        workspace->transcription().transcribeAllRecordings();
        EXPECT_FALSE(workspace->transcription().isBatchTranscribing());

        // Cancelling takes two steps. The first text appears inside the call, while the process
        // may still be alive; "Transcription cancelled" follows when the run has ended. A cancel
        // is no failure, so no error message is set.
        workspace->transcription().cancelTranscription();
        EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Cancelling transcription"));
        ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isTranscribing(); }, runTimeoutMs));
        EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Transcription cancelled"));
        EXPECT_EQ(workspace->statusAlerts().errorMessage(), std::nullopt);
        // Once a worker has looked for the recording's saved transcript.
        EXPECT_TRUE(waitUntil([&] { return status(testCase.transcribed) == testCase.statusAfter; }));
        // The run's flag falling does not prove that the process is gone, so it is looked up by
        // the pid the tool logged. One left behind would go on sleeping for the rest of its
        // minute.
        EXPECT_TRUE(processHasEnded(standInLoggedPid(toolLog)));
    }
    EXPECT_EQ(savedTranscriptBytes(saved), savedFile);
    EXPECT_EQ(savedTranscript(fresh), std::nullopt);
}

// Opening another recording while a run goes on: the result belongs to the recording the run started for.
TEST_F(TranscriptionTest, ARunFinishingWhileAnotherRecordingIsOpenSavesToItsOwnRecordingOnly)
{
    const MeetingRecording first = parsed(folders.meeting(QStringLiteral("Inbox/First"), at(9)));
    const MeetingRecording second = parsed(folders.meeting(QStringLiteral("Inbox/Second"), at(8)));
    const ReviewBookmark firstDecision = bookmarkAt(2, QStringLiteral("First decision"));
    // The two transcripts differ in bookmark and in colour, slot 6 against slot 3, so anything
    // that crosses from the open recording into the finished one can be seen in the checks below.
    save(reviewedTranscript(first, 6, firstDecision), first);
    save(reviewedTranscript(second, 3, bookmarkAt(3, QStringLiteral("Second decision"))), second);
    importAndWait(folders.path(QStringLiteral("Inbox")));
    // Opened once before, so that its file is complete and the run must leave it as it is.
    openRecordingAndWait(*workspace, second);
    const QByteArray secondFile = savedTranscriptBytes(second);

    openRecordingAndWait(*workspace, first);
    {
        // Long enough to open the second recording while the tool sleeps, and short enough for the
        // run to end by itself: here it has to finish, not be cancelled.
        const ScopedEnvironment sleep("WHISPER_STAND_IN_SLEEP_MS", "1500");
        workspace->transcription().transcribe();
        ASSERT_TRUE(waitForToolLine(QStringLiteral("sleeping")));
        openRecordingAndWait(*workspace, second);
        ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isTranscribing(); }, runTimeoutMs));
    }

    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Transcript saved locally"));
    EXPECT_EQ(workspace->recordings().recording(), second);
    // When the run ends, the shown transcript must not be replaced by the result for the first
    // recording. Otherwise the next edit would save the first meeting's text into the second
    // meeting's file.
    EXPECT_EQ(workspace->shownTranscript().transcript(), savedTranscript(second))
        << "the open recording still shows its own";
    EXPECT_EQ(savedTranscriptBytes(second), secondFile);
    EXPECT_EQ(status(second), RecordingStatus::transcriptSaved);

    const std::optional<TranscriptDocument> firstSaved = savedTranscript(first);
    ASSERT_TRUE(firstSaved);
    EXPECT_TRUE(firstSaved->body.contains(QStringLiteral("Hello from the meeting.")));
    // The first recording is no longer open when its result arrives, so its bookmark and colour
    // have to come from its own earlier transcript, not from the one on the screen.
    EXPECT_EQ(firstSaved->reviewBookmarks, QList<ReviewBookmark>{firstDecision});
    EXPECT_EQ(firstSaved->speakerPaletteSlots.value(QStringLiteral("Speaker 1")), 6);
    EXPECT_EQ(status(first), RecordingStatus::transcriptSaved);

    // An edit of the open recording saves its own transcript, and only that.
    const QByteArray firstFile = savedTranscriptBytes(first);
    // Typed text is not necessarily written at once. finishTypedTextSaving() completes the pending
    // save, and without it the file read on the next line might still hold the old body.
    workspace->transcriptSession().updateTranscriptBody(QStringLiteral("[00:00] Speaker 1\nEdited second meeting."));
    workspace->transcriptSession().finishTypedTextSaving();
    EXPECT_EQ(savedTranscript(second)->body, QStringLiteral("[00:00] Speaker 1\nEdited second meeting."));
    EXPECT_EQ(savedTranscriptBytes(first), firstFile);
}

TEST_F(TranscriptionTest, TheIncludedSampleKeepsItsReadyMadeTranscript)
{
    installSample();
    folders.meeting(QStringLiteral("Inbox/Weekly"), at(9));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    openSampleArchiveAndWait(*workspace);
    ASSERT_TRUE(workspace->recordings().recording());
    // Remembered and not assumed: the refusal has to leave the status as it was, whatever the
    // sample starts with.
    const RecordingStatus before = status(*workspace->recordings().recording());
    EXPECT_FALSE(workspace->transcription().canTranscribe());

    // Called although canTranscribe() is false. The controller itself has to refuse and say why,
    // and must not rely on a disabled button.
    workspace->transcription().transcribe();
    EXPECT_FALSE(workspace->transcription().isTranscribing());
    EXPECT_EQ(workspace->statusAlerts().statusText(),
              QStringLiteral("The included sample uses its ready-made transcript"));
    EXPECT_EQ(status(*workspace->recordings().recording()), before);
}

// ---- Batch transcription ----

TEST_F(TranscriptionTest, ABatchTranscribesWhatItCanAndCountsTheRest)
{
    // Five meetings and the sample cover the outcomes. Alpha and Echo are transcribed, Charlie
    // already has a transcript and is skipped, Bravo has no media and Delta has broken audio, so
    // both fail. Bravo is sorted out during preparation, which leaves a queue of three: Alpha,
    // Delta, Echo. That is why the progress counts to 3 while the summary adds up to 5.
    const MeetingRecording sample = installSample();
    folders.meeting(QStringLiteral("Inbox/Alpha"), at(9));
    meetingWithoutMedia(QStringLiteral("Inbox/Bravo"), at(8));
    const MeetingRecording charlie = parsed(folders.meeting(QStringLiteral("Inbox/Charlie"), at(7)));
    save(transcriptOf(charlie.folderPath, charlie.folderName), charlie);
    meetingWithBrokenAudio(QStringLiteral("Inbox/Delta"), at(6));
    folders.meeting(QStringLiteral("Inbox/Echo"), at(5));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    const MeetingRecording alpha = listed(QStringLiteral("Alpha"));
    const MeetingRecording bravo = listed(QStringLiteral("Bravo"));
    const MeetingRecording delta = listed(QStringLiteral("Delta"));
    const MeetingRecording echo = listed(QStringLiteral("Echo"));
    const QByteArray charlieFile = savedTranscriptBytes(charlie);
    EXPECT_TRUE(workspace->transcription().canTranscribeAll());
    EXPECT_TRUE(workspace->transcription().hasSavedTranscriptsInInbox());
    // The open recording shows its new transcript as soon as it is saved.
    openRecordingAndWait(*workspace, echo);
    QStringList batchLines;
    // Records the text at each change, since intermediate lines are soon replaced and could be
    // missed by looking from outside. A cleared text is written down as "(none)", so it stays
    // visible in the list as a change.
    QObject::connect(&workspace->transcription(), &TranscriptionController::batchProgressTextChanged, &workspace->transcription(),
                     [&] {
                         batchLines.append(
                             workspace->transcription().batchProgressText().value_or(QStringLiteral("(none)")));
                     });
    recordStatusTexts();

    workspace->transcription().transcribeAllRecordings();
    ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isPreparingBatch(); }));
    EXPECT_EQ(status(bravo), RecordingStatus::needsAttention) << "marked before the batch starts";
    // While a batch runs, both ways to start another run are closed, for the open recording as
    // well as for the list.
    EXPECT_FALSE(workspace->transcription().canTranscribe());
    EXPECT_FALSE(workspace->transcription().canTranscribeAll());
    ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isBatchTranscribing(); }, runTimeoutMs));

    // Worked out from the meetings above: Alpha and Echo make 2, Charlie 1, Bravo and Delta 2. The
    // summary goes to the batch line and to the status line, and it stays in both after the batch
    // has ended.
    const QString summary = QStringLiteral("2 transcribed · 1 skipped · 2 failed");
    EXPECT_EQ(workspace->transcription().batchProgressText(), summary);
    EXPECT_EQ(workspace->statusAlerts().statusText(), summary);
    EXPECT_EQ(workspace->statusAlerts().errorMessage(), std::nullopt) << "a failed recording raises no alert";
    EXPECT_EQ(batchLines.first(), QStringLiteral("Preparing batch transcription"));
    EXPECT_TRUE(batchLines.contains(QStringLiteral("Transcribing 1 of 3: Alpha")));
    // contains() on a string list compares whole entries. This is thus a line of its own, not a
    // part of "Transcribing 1 of 3: Alpha".
    EXPECT_TRUE(batchLines.contains(QStringLiteral("1 of 3: Alpha")));
    EXPECT_TRUE(batchLines.contains(QStringLiteral("Transcribing 2 of 3: Delta")));
    EXPECT_TRUE(batchLines.contains(QStringLiteral("Transcribing 3 of 3: Echo")));
    EXPECT_TRUE(statusTexts.contains(QStringLiteral("Transcribing locally · 3 of 3")));

    for (const MeetingRecording &done : {alpha, echo}) {
        EXPECT_EQ(status(done), RecordingStatus::transcriptSaved) << done.folderName.toStdString();
        const std::optional<TranscriptDocument> saved = savedTranscript(done);
        ASSERT_TRUE(saved) << done.folderName.toStdString();
        EXPECT_TRUE(saved->body.contains(QStringLiteral("Hello from the meeting.")));
    }
    ASSERT_TRUE(workspace->shownTranscript().transcript());
    // Echo was open during the batch without a transcript. Its result has to reach the screen as
    // it does after a manual run, without the recording being opened again.
    EXPECT_EQ(workspace->shownTranscript().transcript()->body, savedTranscript(echo)->body);
    EXPECT_EQ(status(bravo), RecordingStatus::needsAttention);
    EXPECT_EQ(detail(bravo), QStringLiteral("No usable audio source found."));
    EXPECT_EQ(status(delta), RecordingStatus::needsAttention);
    EXPECT_EQ(detail(delta), malformedMediaError(QStringLiteral("recording.wav")).message);
    // Skipped means untouched: the file is the same byte for byte, not merely a transcript with
    // the same words.
    EXPECT_EQ(savedTranscriptBytes(charlie), charlieFile);
    // Charlie's earlier transcript and the new ones of Alpha and Echo. The sample and the two
    // failures add nothing.
    EXPECT_TRUE(waitUntil([&] { return workspace->archiveSearch().savedTranscriptCount() == 3; }));
    EXPECT_EQ(savedTranscript(sample), std::nullopt) << "the included sample never enters a batch";
    EXPECT_TRUE(workspace->transcription().canTranscribeAll()) << "the failed one may be tried again";
}

TEST_F(TranscriptionTest, ABatchWithNothingToTranscribeOnlySaysSo)
{
    const MeetingRecording first = parsed(folders.meeting(QStringLiteral("Inbox/First"), at(9)));
    const MeetingRecording second = parsed(folders.meeting(QStringLiteral("Inbox/Second"), at(8)));
    save(transcriptOf(first.folderPath, first.folderName), first);
    save(transcriptOf(second.folderPath, second.folderName), second);
    importAndWait(folders.path(QStringLiteral("Inbox")));
    EXPECT_FALSE(workspace->transcription().canTranscribeAll());

    // The batch is started although canTranscribeAll() is false. With nothing to do it ends in its
    // preparation and leaves no batch line, only a status text.
    workspace->transcription().transcribeAllRecordings();
    ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isPreparingBatch(); }));
    EXPECT_FALSE(workspace->transcription().isBatchTranscribing());
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("All recordings already transcribed"));
    EXPECT_EQ(workspace->transcription().batchProgressText(), std::nullopt);

    // A meeting without media joins the two that are already transcribed. The queue stays empty,
    // but there is a failure to report, so the counts replace the plain sentence. They leave out
    // "transcribed" because no run took place: 2 skipped and 1 failed.
    meetingWithoutMedia(QStringLiteral("Inbox/Notes"), at(7));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    workspace->transcription().transcribeAllRecordings();
    ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isPreparingBatch(); }));
    EXPECT_FALSE(workspace->transcription().isBatchTranscribing());
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("2 skipped · 1 failed"));
    EXPECT_EQ(detail(listed(QStringLiteral("Notes"))), QStringLiteral("No usable audio source found."));
    EXPECT_EQ(status(first), RecordingStatus::transcriptSaved);
}

// The archive may hold thousands of recordings: which have a transcript is asked on a worker, and the buttons answer
// from what the last lookup found.
TEST_F(TranscriptionTest, ABatchAsksTheArchiveOnAWorkerAndTheButtonsAnswerFromWhatWasLookedUp)
{
    const MeetingRecording saved = parsed(folders.meeting(QStringLiteral("Inbox/Saved"), at(9)));
    save(transcriptOf(saved.folderPath, saved.folderName), saved);
    folders.meeting(QStringLiteral("Inbox/Plain"), at(8));
    meetingWithoutMedia(QStringLiteral("Inbox/Notes"), at(7));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    EXPECT_TRUE(workspace->transcription().canTranscribeAll());
    EXPECT_TRUE(workspace->transcription().hasSavedTranscriptsInInbox());
    const MeetingRecording notes = listed(QStringLiteral("Notes"));
    const RecordingStatus notesBefore = status(notes);

    {
        // The workers stay occupied until this block ends, so the lookup in the archive cannot
        // answer. That makes the state in between lasting enough to check: the batch is preparing,
        // and no recording has been marked yet.
        HeldWorkers held;
        workspace->transcription().transcribeAllRecordings();
        EXPECT_TRUE(workspace->transcription().isPreparingBatch());
        EXPECT_FALSE(workspace->transcription().isBatchTranscribing());
        EXPECT_EQ(status(notes), notesBefore) << "nothing is decided before the archive has answered";
        // Asked from a menu meanwhile: answered from memory, with the workers still held.
        EXPECT_TRUE(workspace->transcription().hasSavedTranscriptsInInbox());
    }
    // Has to stand outside the block above. With the workers still held, the preparation could not
    // end and the wait would run out.
    ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isPreparingBatch(); }));
    ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isBatchTranscribing(); }, runTimeoutMs));
    // Plain is transcribed, Saved is skipped and Notes, which has no media, fails.
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("1 transcribed · 1 skipped · 1 failed"));
    EXPECT_EQ(status(notes), RecordingStatus::needsAttention);
    // Once the lookup that follows the saved transcripts is back, nothing is left with media to transcribe.
    EXPECT_TRUE(waitUntil([&] { return !workspace->transcription().canTranscribeAll(); }));
}

TEST_F(TranscriptionTest, CancellingABatchKeepsWhatWasSavedAndLeavesTheRestAsItWas)
{
    folders.meeting(QStringLiteral("Inbox/First"), at(9));
    folders.meeting(QStringLiteral("Inbox/Second"), at(8));
    folders.meeting(QStringLiteral("Inbox/Third"), at(7));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    const MeetingRecording first = listed(QStringLiteral("First"));
    const MeetingRecording second = listed(QStringLiteral("Second"));
    const MeetingRecording third = listed(QStringLiteral("Third"));
    // The third recording is never reached. Its status is compared with this one, so a batch that
    // marks its whole queue at the start, or clears it on a cancel, is noticed.
    const RecordingStatus thirdBefore = status(third);
    const ScopedEnvironment sleep("WHISPER_STAND_IN_SLEEP_MS", "1500");

    workspace->transcription().transcribeAllRecordings();
    // The recordings run one after another, so when the second is in progress the first is done
    // and saved. A cancel from here on meets one finished, one running and one waiting recording.
    ASSERT_TRUE(waitUntil([&] { return status(second) == RecordingStatus::inProgress; }, runTimeoutMs));
    // Also a manual run waits for the batch: it would take the batch's cancel away.
    openRecordingAndWait(*workspace, third);
    workspace->transcription().transcribe();
    EXPECT_FALSE(workspace->transcription().isTranscribing());
    workspace->transcription().cancelTranscription();
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Cancelling transcription"));
    ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isBatchTranscribing(); }, runTimeoutMs));

    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Batch transcription cancelled"));
    EXPECT_EQ(workspace->transcription().batchProgressText(), QStringLiteral("Batch transcription cancelled"));
    EXPECT_EQ(workspace->statusAlerts().errorMessage(), std::nullopt);
    EXPECT_EQ(status(first), RecordingStatus::transcriptSaved);
    EXPECT_TRUE(savedTranscript(first));
    // The interrupted recording goes back to notTranscribed and not to needsAttention: the user
    // stopped it, and nothing is wrong with it.
    EXPECT_EQ(status(second), RecordingStatus::notTranscribed);
    EXPECT_EQ(savedTranscript(second), std::nullopt);
    EXPECT_EQ(status(third), thirdBefore);
    EXPECT_EQ(savedTranscript(third), std::nullopt);
}

// The status line also tells of work beside a run (a watch pass, an import); the run's progress keeps to its
// own step, and a later manual run is no part of an earlier batch, whose last line goes.
TEST_F(TranscriptionTest, TheProgressShowsTheRunsOwnStepAndALaterManualRunDropsAnEarlierBatchsLine)
{
    folders.meeting(QStringLiteral("Inbox/First"), at(9));
    folders.meeting(QStringLiteral("Inbox/Second"), at(8));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    const ScopedEnvironment sleep("WHISPER_STAND_IN_SLEEP_MS", "60000");
    TranscriptionController &transcription = workspace->transcription();

    transcription.transcribeAllRecordings();
    ASSERT_TRUE(waitForToolLine(QStringLiteral("sleeping")));
    // Step and position only. The elapsed time follows them and changes while the test runs, so
    // the text is compared by its start and its end.
    const QString step = QStringLiteral("Transcribing locally · 1 of 2");
    ASSERT_TRUE(transcription.transcriptionProgressText().startsWith(step))
        << transcription.transcriptionProgressText().toStdString();
    // Plays the part of other work that writes to the shared status line. The run's progress keeps
    // its own step and must not pick this text up.
    workspace->statusAlerts().setStatusText(QStringLiteral("1 recording file indexed"));
    EXPECT_TRUE(transcription.transcriptionProgressText().startsWith(step))
        << transcription.transcriptionProgressText().toStdString();
    EXPECT_TRUE(transcription.transcriptionProgressText().endsWith(QStringLiteral(" elapsed")));
    transcription.cancelTranscription();
    ASSERT_TRUE(waitUntil([&] { return !transcription.isBatchTranscribing(); }, runTimeoutMs));
    ASSERT_EQ(transcription.batchProgressText(), QStringLiteral("Batch transcription cancelled"));
    EXPECT_EQ(transcription.transcriptionProgressText(), QStringLiteral("Batch transcription cancelled"))
        << "with no run, the status line";

    // Otherwise the "sleeping" line of the cancelled batch would satisfy the wait below before the
    // manual run had started its tool.
    QFile::remove(toolLog);
    openRecordingAndWait(*workspace, listed(QStringLiteral("Second")));
    transcription.transcribe();
    ASSERT_TRUE(transcription.isTranscribing());
    // The line of the cancelled batch goes as soon as the manual run starts, before its tool does.
    // If it stayed, the new run would be shown under "Batch transcription cancelled".
    EXPECT_EQ(transcription.batchProgressText(), std::nullopt);
    ASSERT_TRUE(waitForToolLine(QStringLiteral("sleeping")));
    workspace->statusAlerts().setStatusText(QStringLiteral("2 recordings found"));
    EXPECT_TRUE(transcription.transcriptionProgressText().startsWith(QStringLiteral("Transcribing locally · ")))
        << transcription.transcriptionProgressText().toStdString();
    transcription.cancelTranscription();
    // A cancel does replace the run's step, and at once, in contrast to the foreign status text
    // set just before.
    EXPECT_TRUE(transcription.transcriptionProgressText().startsWith(QStringLiteral("Cancelling transcription")));
    ASSERT_TRUE(waitUntil([&] { return !transcription.isTranscribing(); }, runTimeoutMs));
}

// No run holds the user on its recording: every way out of it stays open while a manual run or a batch goes
// on, and the run carries on behind the lists.
TEST_F(TranscriptionTest, EveryWayOutOfTheRecordingStaysOpenWhileARunGoesOn)
{
    folders.meeting(QStringLiteral("Inbox/First"), at(9));
    folders.meeting(QStringLiteral("Inbox/Second"), at(8));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    const MeetingRecording first = listed(QStringLiteral("First"));
    const ScopedEnvironment sleep("WHISPER_STAND_IN_SLEEP_MS", "60000");
    // Both kinds of run go through the same steps below. The batch's start also waits for its
    // preparation, because until then it has not begun to transcribe any recording.
    const struct {
        const char *run;
        std::function<void()> start;
    } runs[] = {
        {"manual", [&] { workspace->transcription().transcribe(); }},
        {"batch",
         [&] {
             workspace->transcription().transcribeAllRecordings();
             ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isPreparingBatch(); }));
         }},
    };
    for (const auto &[run, start] : runs) {
        // Needed in each round: a manual run works on the open recording, and the round before
        // ended with none open.
        workspace->recordingOpening().selectRecording(first);
        start();
        ASSERT_TRUE(waitUntil([&] { return status(first) == RecordingStatus::inProgress; }, runTimeoutMs)) << run;
        EXPECT_TRUE(workspace->navigation().canReturnToRecordingChoices()) << run;
        EXPECT_TRUE(workspace->navigation().canSwitchWorkspaceSections()) << run;

        workspace->navigation().returnToRecordingChoices();
        EXPECT_EQ(workspace->recordings().recording(), std::nullopt) << run;
        workspace->navigation().showArchiveHealth();
        EXPECT_TRUE(workspace->navigation().isViewingArchiveHealth()) << run;
        workspace->navigation().showArchiveSearch();
        EXPECT_TRUE(workspace->navigation().isViewingArchiveSearch()) << run;
        workspace->navigation().returnToRecordingChoicesFromArchiveSearch();
        EXPECT_FALSE(workspace->navigation().isViewingArchiveSearch()) << run;
        // isRunning() covers the manual run and the batch alike. It is asked after all the moves
        // between the views, to show that none of them stopped the work.
        EXPECT_TRUE(workspace->transcription().isRunning()) << run;

        workspace->transcription().cancelTranscription();
        ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isRunning(); }, runTimeoutMs)) << run;
        // Showing the archive's health may have started a refresh of its own, which the cancel
        // does not end. It is waited for so that it does not reach into the next round or the end
        // of the test.
        ASSERT_TRUE(waitUntil([&] { return !workspace->archiveHealth().isRefreshing(); }, runTimeoutMs));
    }
}

// A transcript that appears while the batch transcribes the recording (here promoted from the meeting's own
// notes) is the user's: the batch does not replace it.
TEST_F(TranscriptionTest, ATranscriptThatAppearedDuringTheRunIsKeptAndTheRecordingCountedAsSkipped)
{
    folders.meeting(QStringLiteral("Inbox/Weekly"), at(9),
                    {{QStringLiteral("notes.txt"), "Budget first, then hiring.\n"}});
    folders.meeting(QStringLiteral("Inbox/Other"), at(8));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    const MeetingRecording weekly = listed(QStringLiteral("Weekly"));
    openRecordingAndWait(*workspace, weekly);
    // The search for transcripts among the meeting's own files goes on after the recording has
    // opened. Only when it has ended is the list of candidates complete.
    ASSERT_TRUE(waitUntil([&] { return !workspace->existingTranscriptIntake().isDiscovering(); }));
    ASSERT_EQ(workspace->existingTranscriptIntake().candidates().size(), 1);
    // A copy, because the list of candidates may change when one of them is promoted, and the id
    // is needed again at the end.
    const SourceArtifact notes = workspace->existingTranscriptIntake().candidates().first();

    {
        const ScopedEnvironment sleep("WHISPER_STAND_IN_SLEEP_MS", "1500");
        workspace->transcription().transcribeAllRecordings();
        ASSERT_TRUE(waitForToolLine(QStringLiteral("sleeping")));
        // A reload while the batch transcribes it keeps it in progress.
        QCoro::waitFor(workspace->recordingImport().loadRememberedRecordingSourcesInBackground(false));
        ASSERT_EQ(status(weekly), RecordingStatus::inProgress);
        // The promotion is completed while the tool sleeps, so the transcript is in place when the
        // run comes back with its own. The status checked just before shows that the batch is
        // working on this very recording.
        workspace->existingTranscriptIntake().promote(notes);
        ASSERT_TRUE(waitUntil([&] { return !workspace->existingTranscriptIntake().isPromoting(); }));
        ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isBatchTranscribing(); }, runTimeoutMs));
    }

    // Weekly counts as skipped although the tool ran for it, because its result was not kept.
    // Other is the one transcribed. After a batch that ran, a count of 0 is written out as well.
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("1 transcribed · 1 skipped · 0 failed"));
    const std::optional<TranscriptDocument> saved = savedTranscript(weekly);
    ASSERT_TRUE(saved);
    ASSERT_TRUE(saved->importProvenance) << "the promoted transcript stays";
    // The provenance names the artifact it was promoted from, which tells the user's transcript
    // from the batch's result more surely than comparing the words.
    EXPECT_EQ(saved->importProvenance->sourceArtifactID, notes.id);
    ASSERT_TRUE(workspace->shownTranscript().transcript());
    EXPECT_EQ(workspace->shownTranscript().transcript()->importProvenance, saved->importProvenance);
    EXPECT_EQ(status(weekly), RecordingStatus::transcriptSaved);
    EXPECT_EQ(status(listed(QStringLiteral("Other"))), RecordingStatus::transcriptSaved);
}

TEST_F(TranscriptionTest, ABatchWithoutAToolFailsBeforeAnyRecording)
{
    folders.meeting(QStringLiteral("Inbox/First"), at(9));
    folders.meeting(QStringLiteral("Inbox/Second"), at(8));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    // The statuses of the whole list are kept and compared at the end. A manual run without a tool
    // marks its recording as needing attention, but here the fault lies with no recording, so none
    // may be marked.
    const QHash<QString, RecordingStatus> statuses = workspace->recordings().recordingStatuses();
    removeTool();

    transcribeAllAndWait();
    // Unlike a recording that fails within a batch, this raises an alert: the batch as a whole
    // cannot start. It leaves no batch line either.
    EXPECT_EQ(workspace->statusAlerts().errorMessage(), fixture.whisper.toolMissingMessage());
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Transcription tool not found"));
    EXPECT_EQ(workspace->transcription().batchProgressText(), std::nullopt);
    EXPECT_EQ(workspace->recordings().recordingStatuses(), statuses);
}

// ---- A view model destroyed while a run goes on ----

TEST_F(TranscriptionTest, AViewModelDestroyedDuringARunWritesNothingAfterwards)
{
    folders.meeting(QStringLiteral("Inbox/First"), at(9));
    folders.meeting(QStringLiteral("Inbox/Second"), at(8));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    const MeetingRecording first = listed(QStringLiteral("First"));
    const QString transcripts = QDir(fixture.archive).filePath(TranscriptArchive::transcriptsFolderName);
    const QString index = QDir(fixture.archive).filePath(RecordingIndexStore::fileName);
    // One second is short enough that a tool which outlived the controllers could finish and its
    // result be written. A much longer sleep would hide such a late write from the checks.
    const ScopedEnvironment sleep("WHISPER_STAND_IN_SLEEP_MS", "1000");

    // Each start takes the controllers as an argument because the loop makes new ones per round.
    // The manual start opens its recording first; the batch needs none open.
    const std::function<void(WorkspaceControllersOnDemand &)> starts[] = {
        [&](WorkspaceControllersOnDemand &subject) {
            openRecordingAndWait(subject, first);
            subject.transcription().transcribe();
        },
        [](WorkspaceControllersOnDemand &subject) {
            subject.transcription().transcribeAllRecordings();
            EXPECT_TRUE(waitUntil([&] { return !subject.transcription().isPreparingBatch(); }));
        },
    };
    for (const auto &start : starts) {
        QFile::remove(toolLog);
        // Replaces the controllers of the import or of the round before. The new ones know no
        // recordings yet, so the next line loads those from the sources remembered by the import.
        workspace = makeWorkspace();
        QCoro::waitFor(workspace->recordingImport().loadRememberedRecordingSourcesInBackground(false));
        start(*workspace);
        ASSERT_TRUE(workspace->transcription().isTranscribing() || workspace->transcription().isBatchTranscribing());
        ASSERT_TRUE(waitForToolLine(QStringLiteral("sleeping")));
        // Read while the tool sleeps, after loading and starting have done their own writing. A
        // later difference can then only come from after this point.
        const QByteArray indexBefore = readFileContents(index).value_or(QByteArray());

        // The order matters: destroy the controllers in the middle of the run, let the workers
        // finish what they had begun, then let the event loop deliver what they left behind. Only
        // after that is there nothing more to come that could write a file.
        workspace.reset();
        backgroundThreadPool(BackgroundPriority::userInitiated)->waitForDone();
        settle();
        // An absent folder lists no files either, so this holds whether or not the transcripts
        // folder was ever made.
        EXPECT_EQ(QDir(transcripts).entryList(QDir::Files), QStringList());
        EXPECT_EQ(readFileContents(index).value_or(QByteArray()), indexBefore);
        EXPECT_TRUE(processHasEnded(standInLoggedPid(toolLog)));
    }
}

} // namespace
