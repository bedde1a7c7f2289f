#include "BackgroundWorkWaiting.h"
#include "EditingWorkspace.h"
#include "EventLoopWaiting.h"
#include "FileSizeLimit.h"
#include "HeldFile.h"
#include "QStringPrinting.h"
#include "RecordingBuilders.h"
#include "RecordingImporting.h"
#include "ShownTranscriptTestAccess.h"
#include "services/TranscriptSearchIndex.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"
#include "workspace/SavedTranscriptOpener.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceControllers.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

const QString edited = QStringLiteral("Let us begin with the numbers, quickly.");

// Types the text into the turn one character at a time, as the editor hands each keystroke on.
void typeInto(WholeEditingWorkspace &workspace, int blockID, const QString &typed, QUndoStack *undoStack = nullptr)
{
    QString text = workspace.controllers->transcriptSession().transcriptBlocks().at(blockID).text.toString();
    for (const QChar character : typed) {
        text += character;
        workspace.controllers->transcriptSession().updateTranscriptBlock(blockID, text, undoStack);
    }
}

QString savedTurn(const WholeEditingWorkspace &workspace, int blockID)
{
    const std::optional<TranscriptDocument> saved = workspace.savedRecordingTranscript();
    return saved ? TranscriptBlockParser::parse(saved->body).value(blockID).text.toString() : QString();
}

// Types into the last turn twice, the second time while the first text's write is held: a file whose opens wait
// stands where the recording's transcript had its oldest name, and a write of the transcript reads it, after
// writing the current file, until the file is released.
std::unique_ptr<HeldFile> typeBehindAHeldWrite(WholeEditingWorkspace &workspace)
{
    auto held = std::make_unique<HeldFile>(
        QDir(workspace.fixture.archive).filePath(workspace.recording.folderName + QStringLiteral(".quorvane.json")),
        std::chrono::seconds(5));
    EXPECT_TRUE(held->isMade());
    typeInto(workspace, 2, QStringLiteral(" Finally."));
    workspace.controllers->transcriptSession().saveTypedTextNow();
    typeInto(workspace, 2, QStringLiteral(" Done."));
    return held;
}

} // namespace

TEST(TypedText, IsShownAtOnceAndSavedOnceTheBurstIsOver)
{
    WholeEditingWorkspace workspace;
    workspace.tick();

    typeInto(workspace, 1, QStringLiteral(" And then some."));

    // In memory at once; on disk only once the keystrokes stop coming.
    EXPECT_EQ(workspace.controllers->transcriptSession().transcriptBlocks().at(1).text,
              QStringLiteral("Let us begin with the budget. And then some."));
    EXPECT_EQ(workspace.shown().updatedAt, workspace.fixture.now);
    EXPECT_FALSE(workspace.savedRecordingTranscript());
    ASSERT_TRUE(waitUntil(
        [&] { return workspace.controllers->statusAlerts().statusText() == QStringLiteral("Edits saved locally"); }));
    EXPECT_EQ(workspace.savedRecordingTranscript()->body, workspace.shown().body);
    EXPECT_EQ(workspace.controllers->recordings().recordingStatuses().value(workspace.recording.recordingID()),
              RecordingStatus::transcriptSaved);
    // The first save made the transcript's file: one more saved transcript, counted on a worker.
    EXPECT_TRUE(waitUntil([&] { return workspace.controllers->archiveSearch().savedTranscriptCount() == 1; }));
}

// Whatever shows another transcript, writes the archive's transcripts itself or ends the view model finds
// what was typed on disk first.
TEST(TypedText, IsWrittenBeforeAnythingElseHappens)
{
    const std::vector<std::pair<const char *, std::function<void(WholeEditingWorkspace &)>>> nextSteps = {
        {"the archive screen",
         [](WholeEditingWorkspace &workspace) {
             workspace.controllers->navigation().showArchiveHealth();
             // The inspection read after the write, without the window waiting: it found the transcript's file,
             // which only the typed text's write makes.
             ASSERT_TRUE(waitUntil([&] { return !workspace.controllers->archiveHealth().isRefreshing(); }));
             EXPECT_EQ(workspace.controllers->archiveHealth().snapshot().items.size(), 1);
         }},
        {"opening the recording again",
         [](WholeEditingWorkspace &workspace) {
             openRecordingAndWait(*workspace.controllers, workspace.recording);
             // The read waited for the typed text's write, without the window waiting.
             EXPECT_EQ(workspace.controllers->transcriptSession().transcriptBlocks().value(2).text,
                       QStringLiteral("The numbers are in. Finally."));
         }},
        {"another edit",
         [](WholeEditingWorkspace &workspace) {
             workspace.controllers->transcriptSession().updateSpeakerName(QStringLiteral("Speaker 2"),
                                                                        QStringLiteral("Ana"));
             ASSERT_TRUE(waitUntil([&] {
                 return workspace.controllers->statusAlerts().statusText() == QStringLiteral("Speaker names saved locally");
             }));
         }},
        {"a search for the words just typed",
         [](WholeEditingWorkspace &workspace) {
             workspace.controllers->archiveSearch().updateArchiveSearchQuery(QStringLiteral("Finally"));
             // The search ran after the write, without the window waiting: only that write holds the word.
             EXPECT_TRUE(waitUntil(
                 [&] { return workspace.controllers->archiveSearch().archiveSearchResults().size() == 1; }));
         }},
        {"quitting", [](WholeEditingWorkspace &workspace) { workspace.controllers.reset(); }},
    };
    for (const auto &[name, next] : nextSteps) {
        WholeEditingWorkspace workspace;
        typeInto(workspace, 2, QStringLiteral(" Finally."));
        next(workspace);
        EXPECT_EQ(savedTurn(workspace, 2), QStringLiteral("The numbers are in. Finally.")) << name;
    }
}

TEST(TypedText, LeavingATranscriptDoesNotWaitForItsWrite)
{
    WholeEditingWorkspace workspace;
    const std::unique_ptr<HeldFile> held = typeBehindAHeldWrite(workspace);

    QElapsedTimer leaving;
    leaving.start();
    workspace.controllers->navigation().showArchiveSearch();
    EXPECT_LT(leaving.elapsed(), 1000) << "the window waited for the held write";

    held->release();
    workspace.controllers->transcriptSession().finishTypedTextSaving();
    EXPECT_EQ(savedTurn(workspace, 2), QStringLiteral("The numbers are in. Finally. Done."));
    // The screen's search waited for those writes and reads the archive's files, the held one among them, after
    // them: it is over before the held file goes.
    EXPECT_TRUE(waitForBackgroundWork());
}

// Typing into the next transcript while the last text of the one left waits behind a held write: both are written.
TEST(TypedText, TheLastTextOfATranscriptLeftIsWrittenWhateverIsTypedNext)
{
    WholeEditingWorkspace workspace;
    const std::unique_ptr<HeldFile> held = typeBehindAHeldWrite(workspace);
    workspace.controllers->savedTranscriptOpener().closeShownTranscript();

    const MeetingRecording next = recordingIn(workspace.fixture.whisper.homePath(QStringLiteral("Meetings/Retro")), {});
    ShownTranscriptTestAccess::show(*workspace.controllers, next,
                                    TranscriptDocument::fresh(next, QStringLiteral("[00:00] Speaker 1\nHello."),
                                                              workspace.fixture.now));
    workspace.controllers->transcriptSession().updateTranscriptBlock(0, QStringLiteral("Hello again."));
    workspace.controllers->transcriptSession().saveTypedTextNow();

    held->release();
    workspace.controllers->transcriptSession().finishTypedTextSaving();
    EXPECT_EQ(savedTurn(workspace, 2), QStringLiteral("The numbers are in. Finally. Done."));
    const Result<TranscriptDocument> nextSaved = readTranscriptDocument(
        workspace.fixture.archive + QStringLiteral("/Transcripts/Recording-") + next.recordingID()
        + QStringLiteral(".quorvane.json"));
    ASSERT_TRUE(nextSaved);
    EXPECT_EQ(nextSaved->body, QStringLiteral("[00:00] Speaker 1\nHello again."));
}

TEST(TypedText, AFailedWriteShowsTheErrorAndKeepsWhatWasTyped)
{
    WholeEditingWorkspace workspace;
    QDir().mkpath(workspace.recordingTranscriptPath());

    typeInto(workspace, 0, QStringLiteral(" Welcome."));

    ASSERT_TRUE(
        waitUntil([&] { return workspace.controllers->statusAlerts().statusText() == QStringLiteral("Save failed"); }));
    ASSERT_TRUE(workspace.controllers->statusAlerts().errorMessage());
    EXPECT_EQ(workspace.controllers->transcriptSession().transcriptBlocks().at(0).text,
              QStringLiteral("Good morning, everyone. Welcome."));
    EXPECT_TRUE(workspace.controllers->recordings().recordingStatuses().isEmpty());
}

TEST(TypingUndo, KeystrokesInOneTurnAreOneStepBesideTheSpeakerEdits)
{
    WholeEditingWorkspace workspace;
    QStringList bodies = {workspace.shown().body};
    typeInto(workspace, 0, QStringLiteral(" OK"), &workspace.undoStack);
    bodies.append(workspace.shown().body);
    EXPECT_EQ(workspace.undoStack.undoText(), QStringLiteral("Typing"));
    workspace.controllers->transcriptSession().mergeSpeaker(QStringLiteral("Speaker 2"), QStringLiteral("Speaker 1"),
                                                          &workspace.undoStack);
    bodies.append(workspace.shown().body);
    typeInto(workspace, 2, QStringLiteral(" Yes!"), &workspace.undoStack);
    bodies.append(workspace.shown().body);
    typeInto(workspace, 1, QStringLiteral(" Now."), &workspace.undoStack);
    bodies.append(workspace.shown().body);
    ASSERT_EQ(workspace.undoStack.count(), 4);

    // Back exactly in reverse, the merge included, and forward again.
    for (qsizetype step = bodies.size() - 2; step >= 0; --step) {
        workspace.undoStack.undo();
        EXPECT_EQ(workspace.shown().body, bodies.at(step)) << "undo to step " << step;
    }
    ASSERT_TRUE(waitUntil([&] { return workspace.savedRecordingTranscript()->body == bodies.first(); }));
    for (qsizetype step = 1; step < bodies.size(); ++step) {
        workspace.undoStack.redo();
        EXPECT_EQ(workspace.shown().body, bodies.at(step)) << "redo to step " << step;
    }
    ASSERT_TRUE(waitUntil([&] { return workspace.savedRecordingTranscript()->body == bodies.last(); }));
}

TEST(TypingUndo, AStepWhoseTurnHoldsOtherTextNowIsRefused)
{
    WholeEditingWorkspace workspace;
    typeInto(workspace, 1, QStringLiteral(" Now."), &workspace.undoStack);
    // Typed without the stack: the turn no longer holds what the step typed.
    typeInto(workspace, 1, QStringLiteral(" Really."));
    const QString typed = workspace.shown().body;

    workspace.undoStack.undo();

    EXPECT_EQ(workspace.shown().body, typed);
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(),
              QStringLiteral("Typing not undone: the turn changed since"));
    EXPECT_EQ(workspace.undoStack.count(), 0);
}

// The passage before the first heading, typed away and typed again, is still the passage: the keys never land in
// the next speaker's turn.
TEST(TypedText, AnEmptiedPassageKeepsItsPlaceUntilTypedAgain)
{
    WholeEditingWorkspace workspace(QStringLiteral("Agenda\n\n[00:05] Speaker 1\nGood morning, everyone."));

    workspace.controllers->transcriptSession().updateTranscriptBlock(0, QString());
    ASSERT_EQ(workspace.controllers->transcriptSession().transcriptBlocks().size(), 2);
    EXPECT_EQ(workspace.controllers->transcriptSession().transcriptBlocks().at(0).text, QString());
    EXPECT_EQ(TranscriptBlockParser::parse(workspace.shown().body).size(), 1);
    typeInto(workspace, 0, QStringLiteral("Plan"));

    EXPECT_EQ(TranscriptBlockParser::parse(workspace.shown().body),
              (QList<TranscriptBlock>{
                  {.id = 0, .headingStyle = TranscriptBlock::HeadingStyle::none(), .speaker = std::nullopt,
                   .text = QStringLiteral("Plan")},
                  {.id = 1, .headingStyle = TranscriptBlock::HeadingStyle::timestamp(QStringLiteral("00:05")),
                   .speaker = QStringLiteral("Speaker 1"), .text = QStringLiteral("Good morning, everyone.")}}));
}

// A typed transcript's file, its body written a stretch at a time from the turns, is byte for byte what the same
// document with its whole body goes through the JSON writer as: multi-line turns, characters the JSON text escapes,
// text beyond ASCII, a section and a line that would read as a heading.
TEST(TypedText, IsSavedByteForByteAsTheWholeBodyWrites)
{
    const QString body = QStringLiteral("[00:00] Zoë\nFirst line with \"quotes\" and a back\\slash,\n\ta tab, a bell "
                                        "\u0007 and a form feed \u000c.\n\n## Notes — März\n\nKept as it was.\n\n"
                                        "[00:07] 李雷\n多行的\n  [00:09] not a heading\nends ✓ 🎙️");
    WholeEditingWorkspace workspace(body);
    QList<TranscriptBlock> expected = TranscriptBlockParser::parse(body);
    ASSERT_EQ(expected.size(), 3);

    typeInto(workspace, 2, QStringLiteral(" Noted \"ok\" \\ 😀"));
    typeInto(workspace, 0, QStringLiteral("\nA new line, ø."));
    workspace.finishWrites();

    expected[2].text = expected[2].text.toString() + QStringLiteral(" Noted \"ok\" \\ 😀");
    expected[0].text = expected[0].text.toString() + QStringLiteral("\nA new line, ø.");
    std::optional<TranscriptDocument> whole = workspace.savedRecordingTranscript();
    ASSERT_TRUE(whole);
    whole->body = TranscriptBlockParser::serialize(expected);
    QFile saved(workspace.recordingTranscriptPath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QJsonDocument(whole->toJson()).toJson(QJsonDocument::Indented));
}

// A typed save that fails, the disk full, keeps the text typed; once writing works again the next key's save holds
// everything typed, also what the failed save did not write.
TEST(TypedText, WhatAFailedSaveMissedIsWrittenOnceWritingWorksAgain)
{
    WholeEditingWorkspace workspace;
    {
        const FileSizeLimit full(64);
        typeInto(workspace, 0, QStringLiteral(" Welcome."));
        workspace.finishWrites();
    }
    ASSERT_EQ(workspace.controllers->statusAlerts().statusText(), QStringLiteral("Save failed"));
    EXPECT_NE(savedTurn(workspace, 0), QStringLiteral("Good morning, everyone. Welcome."));

    typeInto(workspace, 1, QStringLiteral(" Yes."));
    workspace.finishWrites();

    EXPECT_EQ(savedTurn(workspace, 0), QStringLiteral("Good morning, everyone. Welcome."));
    EXPECT_TRUE(savedTurn(workspace, 1).endsWith(QStringLiteral(" Yes.")));
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(), QStringLiteral("Edits saved locally"));
}
