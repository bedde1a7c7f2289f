#include "ArchiveSearchReading.h"
#include "EditingWorkspace.h"
#include "EventLoopWaiting.h"
#include "NavigationReading.h"
#include "QStringPrinting.h"
#include "RecordingImporting.h"
#include "RecordingsReading.h"
#include "ShownTranscriptTestAccess.h"
#include "StatusLineReading.h"
#include "TranscriptEditing.h"
#include "workspace/RecordingOpeningController.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const QString edited = QStringLiteral("Let us begin with the numbers, quickly.");

// Types the text into the turn one character at a time, as the editor hands each keystroke on.
void typeInto(EditingWorkspace &workspace, int blockID, const QString &typed, QUndoStack *undoStack = nullptr)
{
    QString text = transcriptBlocks(*workspace.viewModel).at(blockID).text;
    for (const QChar character : typed) {
        text += character;
        updateTranscriptBlock(*workspace.viewModel, blockID, text, undoStack);
    }
}

QString savedTurn(const EditingWorkspace &workspace, int blockID)
{
    const std::optional<TranscriptDocument> saved = workspace.savedRecordingTranscript();
    return saved ? TranscriptBlockParser::parse(saved->body).value(blockID).text : QString();
}

} // namespace

TEST(TypedText, IsShownAtOnceAndSavedOnceTheBurstIsOver)
{
    EditingWorkspace workspace;
    workspace.tick();

    typeInto(workspace, 1, QStringLiteral(" And then some."));

    // In memory at once; on disk only once the keystrokes stop coming.
    EXPECT_EQ(transcriptBlocks(*workspace.viewModel).at(1).text,
              QStringLiteral("Let us begin with the budget. And then some."));
    EXPECT_EQ(workspace.shown().updatedAt, workspace.fixture.now);
    EXPECT_FALSE(workspace.savedRecordingTranscript());
    ASSERT_TRUE(waitUntil([&] { return statusText(*workspace.viewModel) == QStringLiteral("Edits saved locally"); }));
    EXPECT_EQ(workspace.savedRecordingTranscript()->body, workspace.shown().body);
    EXPECT_EQ(recordingStatuses(*workspace.viewModel).value(workspace.recording.recordingID()),
              RecordingStatus::transcriptSaved);
    // The first save made the transcript's file: one more saved transcript.
    EXPECT_EQ(savedTranscriptCount(*workspace.viewModel), 1);
}

// Whatever shows another transcript, writes the archive's transcripts itself or ends the view model finds
// what was typed on disk first.
TEST(TypedText, IsWrittenBeforeAnythingElseHappens)
{
    const std::vector<std::pair<const char *, std::function<void(EditingWorkspace &)>>> nextSteps = {
        {"the archive screen",
         [](EditingWorkspace &workspace) { showArchiveHealth(*workspace.viewModel); }},
        {"opening the recording again",
         [](EditingWorkspace &workspace) {
             openRecordingAndWait(*workspace.viewModel, workspace.recording);
             // The read waited for the typed text's write, without the window waiting.
             EXPECT_EQ(transcriptBlocks(*workspace.viewModel).value(2).text,
                       QStringLiteral("The numbers are in. Finally."));
         }},
        {"another edit",
         [](EditingWorkspace &workspace) {
             updateSpeakerName(*workspace.viewModel, QStringLiteral("Speaker 2"),
                                                                        QStringLiteral("Ana"));
         }},
        {"quitting", [](EditingWorkspace &workspace) { workspace.viewModel.reset(); }},
    };
    for (const auto &[name, next] : nextSteps) {
        EditingWorkspace workspace;
        typeInto(workspace, 2, QStringLiteral(" Finally."));
        next(workspace);
        EXPECT_EQ(savedTurn(workspace, 2), QStringLiteral("The numbers are in. Finally.")) << name;
    }
}

TEST(TypedText, AFailedWriteShowsTheErrorAndKeepsWhatWasTyped)
{
    EditingWorkspace workspace;
    QDir().mkpath(workspace.recordingTranscriptPath());

    typeInto(workspace, 0, QStringLiteral(" Welcome."));

    ASSERT_TRUE(waitUntil([&] { return statusText(*workspace.viewModel) == QStringLiteral("Save failed"); }));
    ASSERT_TRUE(errorMessage(*workspace.viewModel));
    EXPECT_EQ(transcriptBlocks(*workspace.viewModel).at(0).text,
              QStringLiteral("Good morning, everyone. Welcome."));
    EXPECT_TRUE(recordingStatuses(*workspace.viewModel).isEmpty());
}

TEST(TypingUndo, KeystrokesInOneTurnAreOneStepBesideTheSpeakerEdits)
{
    EditingWorkspace workspace;
    QStringList bodies = {workspace.shown().body};
    typeInto(workspace, 0, QStringLiteral(" OK"), &workspace.undoStack);
    bodies.append(workspace.shown().body);
    EXPECT_EQ(workspace.undoStack.undoText(), QStringLiteral("Typing"));
    mergeSpeaker(*workspace.viewModel, QStringLiteral("Speaker 2"), QStringLiteral("Speaker 1"),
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
    EditingWorkspace workspace;
    typeInto(workspace, 1, QStringLiteral(" Now."), &workspace.undoStack);
    // Typed without the stack: the turn no longer holds what the step typed.
    typeInto(workspace, 1, QStringLiteral(" Really."));
    const QString typed = workspace.shown().body;

    workspace.undoStack.undo();

    EXPECT_EQ(workspace.shown().body, typed);
    EXPECT_EQ(statusText(*workspace.viewModel), QStringLiteral("Typing not undone: the turn changed since"));
    EXPECT_EQ(workspace.undoStack.count(), 0);
}

// The passage before the first heading, typed away and typed again, is still the passage: the keys never land in
// the next speaker's turn.
TEST(TypedText, AnEmptiedPassageKeepsItsPlaceUntilTypedAgain)
{
    EditingWorkspace workspace(QStringLiteral("Agenda\n\n[00:05] Speaker 1\nGood morning, everyone."));

    updateTranscriptBlock(*workspace.viewModel, 0, QString());
    ASSERT_EQ(transcriptBlocks(*workspace.viewModel).size(), 2);
    EXPECT_EQ(transcriptBlocks(*workspace.viewModel).at(0).text, QString());
    EXPECT_EQ(TranscriptBlockParser::parse(workspace.shown().body).size(), 1);
    typeInto(workspace, 0, QStringLiteral("Plan"));

    EXPECT_EQ(TranscriptBlockParser::parse(workspace.shown().body),
              (QList<TranscriptBlock>{
                  {.id = 0, .headingStyle = TranscriptBlock::HeadingStyle::none(), .speaker = std::nullopt,
                   .text = QStringLiteral("Plan")},
                  {.id = 1, .headingStyle = TranscriptBlock::HeadingStyle::timestamp(QStringLiteral("00:05")),
                   .speaker = QStringLiteral("Speaker 1"), .text = QStringLiteral("Good morning, everyone.")}}));
}
