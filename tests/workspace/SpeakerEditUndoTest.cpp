/*
 * Runs speaker edits through a workspace with an undo stack and checks what undoing and redoing
 * them does to the shown transcript and to the saved one. Four kinds of edit share the two
 * parameterized tests: one takes the edit back and forth, the other undoes it while another
 * transcript is shown. The remaining tests use the reassignment alone and change something between
 * the edit and its undo or redo: the body, a person link, or the lifetime of the controllers. A
 * changed body makes the step refused, while a changed link is kept and the step goes ahead. Saved
 * transcripts are compared after finishWrites(), since the shown document changes before the file
 * does.
 */
#include "EditingWorkspace.h"
#include "QStringPrinting.h"
#include "RecordingBuilders.h"
#include "ShownTranscriptTestAccess.h"
#include "models/TextRange.h"
#include "workspace/PeopleController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/SplitTurnAvailability.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceControllers.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace {

// One kind of edit for the parameterized tests. The name becomes the end of the test's name, so it
// must be unique and made of letters, digits or underscores; actionName is what the undo stack
// must show for the edit.
struct UndoableEdit {
    const char *name;
    QString actionName;
    std::function<void(EditingWorkspace &)> edit;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UndoableEdit. Without it a failure would print the parameter as raw bytes.
void PrintTo(const UndoableEdit &testCase, std::ostream *out)
{
    *out << testCase.name;
}

// Gives block 1 the label "Ana". The selection has to come first, because the reassignment takes
// its blocks from it.
void reassign(EditingWorkspace &workspace)
{
    workspace.controllers->shownTranscript().toggleTranscriptBlockSelection(1);
    workspace.controllers->transcriptSession().reassignSelectedTranscriptBlocks(QStringLiteral("Ana"),
                                                                              &workspace.undoStack);
}

// The list is built when the tests are registered, before a workspace exists, so each edit
// receives its workspace as an argument instead of capturing one.
std::vector<UndoableEdit> undoableEdits()
{
    return {
        {"Reassign", QStringLiteral("Reassign Speaker"), reassign},
        {"Merge", QStringLiteral("Merge Speakers"),
         [](EditingWorkspace &workspace) {
             // The source comes first and the target second: the turns of "Speaker 2" become turns
             // of "Speaker 1".
             workspace.controllers->transcriptSession().mergeSpeaker(QStringLiteral("Speaker 2"),
                                                                   QStringLiteral("Speaker 1"), &workspace.undoStack);
         }},
        {"AssignPerson", QStringLiteral("Assign Person"),
         [](EditingWorkspace &workspace) {
             const std::optional<Person> person =
                 workspace.controllers->peopleCatalog().createPerson(QStringLiteral("Ana"), std::nullopt);
             // A failed assertion leaves only this lambda, not the test that called it. The test
             // then stops at its own check that the body changed.
             ASSERT_TRUE(person);
             workspace.controllers->shownTranscript().toggleTranscriptBlockSelection(1);
             workspace.controllers->peopleCatalog().reassignSelectedTranscriptBlocks(person->id,
                                                                                       &workspace.undoStack);
         }},
        {"SplitTurn", QStringLiteral("Split Turn"),
         [](EditingWorkspace &workspace) {
             // A length of 0 makes the range a position instead of a stretch of text: turn 1 is
             // split at offset 6.
             ASSERT_TRUE(workspace.controllers->transcriptSession().splitTranscriptTurn(
                 1, TextRange{.location = 6, .length = 0}, &workspace.undoStack));
         }},
    };
}

class SpeakerEditUndo : public testing::TestWithParam<UndoableEdit> {};

} // namespace

// Whole documents are compared, so undo must also bring back the earlier updatedAt, and redo the
// one the edit had set, instead of stamping the time of the step.
TEST_P(SpeakerEditUndo, UndoRestoresTheExactPreviousDocumentAndRedoTheEditedOne)
{
    EditingWorkspace workspace;
    const TranscriptDocument before = workspace.shown();
    workspace.tick();
    GetParam().edit(workspace);
    const TranscriptDocument edited = workspace.shown();
    // Without a real change the comparisons after the undo would hold even if undo did nothing.
    ASSERT_NE(edited.body, before.body);
    ASSERT_EQ(workspace.undoStack.undoText(), GetParam().actionName);
    workspace.tick();

    workspace.undoStack.undo();
    workspace.finishWrites();
    EXPECT_EQ(workspace.shown(), before);
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(), QStringLiteral("Speaker edit undone"));
    ASSERT_TRUE(workspace.savedRecordingTranscript());
    EXPECT_EQ(workspace.savedRecordingTranscript()->body, before.body);
    EXPECT_EQ(workspace.savedRecordingTranscript()->updatedAt, before.updatedAt);
    EXPECT_TRUE(workspace.controllers->shownTranscript().selectedTranscriptBlockIDs().isEmpty());
    EXPECT_EQ(workspace.undoStack.redoText(), GetParam().actionName);

    workspace.undoStack.redo();
    workspace.finishWrites();
    EXPECT_EQ(workspace.shown(), edited);
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(), QStringLiteral("Speaker edit redone"));
    EXPECT_EQ(workspace.savedRecordingTranscript()->body, edited.body);
    EXPECT_EQ(workspace.undoStack.undoText(), GetParam().actionName);

    // The redo registered the undo again.
    workspace.undoStack.undo();
    // No finishWrites() is needed here: only the shown document is compared, and undo changes it
    // at once.
    EXPECT_EQ(workspace.shown(), before);
}

// An undo belongs to the transcript it was made on. With another one shown it must neither alter
// that one nor write to the edited one's file.
TEST_P(SpeakerEditUndo, UndoWhileAnotherTranscriptIsShownIsUsedUpWithoutChangingEither)
{
    EditingWorkspace workspace;
    GetParam().edit(workspace);
    workspace.finishWrites();
    const TranscriptDocument edited = workspace.shown();
    const std::optional<TranscriptDocument> editedFile = workspace.savedRecordingTranscript();
    const MeetingRecording other = recordingIn(workspace.fixture.whisper.homePath(QStringLiteral("Meetings/Retro")), {});
    const TranscriptDocument otherTranscript =
        TranscriptDocument::fresh(other, EditingWorkspace::defaultBody, workspace.fixture.now);
    ShownTranscriptTestAccess::show(*workspace.controllers, other, otherTranscript);
    // Read after the switch, so that the later comparison covers the undo alone.
    const QString status = workspace.controllers->statusAlerts().statusText();

    workspace.undoStack.undo();
    workspace.finishWrites();

    EXPECT_EQ(workspace.shown(), otherTranscript);
    EXPECT_EQ(workspace.savedRecordingTranscript(), editedFile);
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(), status);
    // After an ordinary undo the command would still be counted and could be redone. A count of 0
    // shows that it has left the stack.
    EXPECT_FALSE(workspace.undoStack.canRedo());
    EXPECT_EQ(workspace.undoStack.count(), 0);

    // Back on the edited transcript, the edit stays: its undo was spent.
    workspace.showAsRecording(edited);
    EXPECT_FALSE(workspace.undoStack.canUndo());
}

// The generator replaces the default numbering, so a case reads as
// EachAction/SpeakerEditUndo.<test>/Merge instead of ending in an index.
INSTANTIATE_TEST_SUITE_P(EachAction, SpeakerEditUndo, testing::ValuesIn(undoableEdits()),
                         [](const testing::TestParamInfo<UndoableEdit> &info) { return info.param.name; });

// The typing goes to block 2 while the reassignment touched block 1, so a change anywhere in the
// body is enough for a refusal. The text update is given no undo stack, which leaves the
// reassignment as the command that undo() reaches.
TEST(SpeakerEditUndoRefusal, UndoAfterTheBodyChangedIsRefusedAndKeepsTheLaterEdit)
{
    EditingWorkspace workspace;
    reassign(workspace);
    workspace.controllers->transcriptSession().updateTranscriptBlock(2, QStringLiteral("The numbers are in, finally."));
    // The typing is written a moment later, off the window's thread: the file is read once it is.
    workspace.finishWrites();
    const TranscriptDocument typed = workspace.shown();
    const std::optional<TranscriptDocument> typedFile = workspace.savedRecordingTranscript();

    workspace.undoStack.undo();
    workspace.finishWrites();

    EXPECT_EQ(workspace.shown(), typed);
    EXPECT_EQ(workspace.savedRecordingTranscript(), typedFile);
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(),
              QStringLiteral("Speaker edit not undone: the transcript changed since"));
    EXPECT_FALSE(workspace.undoStack.canRedo());
}

// The typing between undo and redo is not pushed on the stack. A push would discard the waiting
// redo, and there would be nothing left to refuse.
TEST(SpeakerEditUndoRefusal, RedoAfterTheBodyChangedIsRefused)
{
    EditingWorkspace workspace;
    reassign(workspace);
    workspace.undoStack.undo();
    workspace.controllers->transcriptSession().updateTranscriptBlock(0, QStringLiteral("Good morning, all."));
    const TranscriptDocument typed = workspace.shown();

    workspace.undoStack.redo();

    EXPECT_EQ(workspace.shown(), typed);
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(),
              QStringLiteral("Speaker edit not redone: the transcript changed since"));
    EXPECT_EQ(workspace.undoStack.count(), 0);
}

// The refusal depends on the body, so a person linked in between does not block the undo. It does
// rule out putting the old document back whole, since that would lose the link.
TEST(SpeakerEditUndoRefusal, UndoPutsBackOnlyWhatTheEditChanged)
{
    EditingWorkspace workspace;
    const TranscriptDocument before = workspace.shown();
    reassign(workspace);
    const TranscriptDocument edited = workspace.shown();
    // A person link made after the edit changes no heading, so the edit can still be undone.
    const std::optional<Person> person =
        workspace.controllers->peopleCatalog().createPerson(QStringLiteral("Bob"), std::nullopt);
    ASSERT_TRUE(person);
    workspace.tick();
    workspace.controllers->peopleCatalog().assignPerson(person->id, QStringLiteral("Speaker 1"));
    workspace.tick();

    workspace.undoStack.undo();
    workspace.finishWrites();

    EXPECT_EQ(workspace.shown().body, before.body);
    EXPECT_EQ(workspace.shown().speakerPaletteSlots, before.speakerPaletteSlots);
    EXPECT_EQ(workspace.shown().speakerPersonIDs.value(QStringLiteral("Speaker 1")), person->id);
    // This document never existed before, as it joins the old body with the newer link, so it
    // carries the current time and not the earlier stamp.
    EXPECT_EQ(workspace.shown().updatedAt, workspace.fixture.now);
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(), QStringLiteral("Speaker edit undone"));
    EXPECT_EQ(workspace.savedRecordingTranscript()->speakerPersonIDs.value(QStringLiteral("Speaker 1")), person->id);

    // Redo follows the same rule: the edited body returns and the link stays.
    workspace.undoStack.redo();
    EXPECT_EQ(workspace.shown().body, edited.body);
    EXPECT_EQ(workspace.shown().speakerPersonIDs.value(QStringLiteral("Speaker 1")), person->id);
}

// The undo stack outlives the controllers here, so a command must cope with their absence instead
// of reaching into destroyed objects.
TEST(SpeakerEditUndoRefusal, UndoAfterTheViewModelIsGoneDoesNothing)
{
    EditingWorkspace workspace;
    reassign(workspace);
    // The write has to be finished before the controllers go, so that the file read next already
    // holds the edit.
    workspace.finishWrites();
    const std::optional<TranscriptDocument> editedFile = workspace.savedRecordingTranscript();
    workspace.controllers.reset();

    workspace.undoStack.undo();

    EXPECT_EQ(workspace.undoStack.count(), 0);
    EXPECT_EQ(workspace.savedRecordingTranscript(), editedFile);
}
