/*
 * Runs one kind of edit per case and checks whether the undo buttons of the details inspector and
 * of the repair bar are offered. Both widgets are built on the same controllers and the same undo
 * stack, so one edit drives both. Each case goes through an empty stack, the edit, a switch to
 * another transcript and back, and finally the undo.
 */
#include "QStringPrinting.h"
#include "SpeakerViewTesting.h"
#include "models/TextRange.h"
#include "views/inspectors/SpeakerMergeControls.h"
#include "views/inspectors/TranscriptDetailsView.h"
#include "views/transcript/SpeakerRepairBar.h"
#include "workspace/PeopleController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/SplitTurnAvailability.h"
#include "workspace/TranscriptSessionController.h"

#include <QPushButton>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

// The undo buttons of the inspector and of the repair bar, after each kind of edit on the window's stack.
struct UndoCase {
    // Serves twice: edit() picks its branch by this text and then requires the stack to report the
    // same text, so it must match the command's name exactly.
    QString lastEdit;
    bool inspectorShowsUndo;
    bool barShowsUndo;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UndoCase.
void PrintTo(const UndoCase &undoCase, std::ostream *out)
{
    *out << "after " << undoCase.lastEdit.toStdString();
}

class SpeakerUndoButtons : public testing::TestWithParam<UndoCase>, public SpeakerViewTest {
protected:
    // Makes an edit of the kind named, through the view model, on the window's stack.
    void edit(const QString &kind)
    {
        QUndoStack &stack = workspace.undoStack;
        const Person ana = createPerson(QStringLiteral("Ana"));
        if (kind == QStringLiteral("Reassign Speaker")) {
            controllers().shownTranscript().toggleTranscriptBlockSelection(0);
            controllers().transcriptSession().reassignSelectedTranscriptBlocks(QStringLiteral("Speaker 2"), &stack);
        } else if (kind == QStringLiteral("Merge Speakers")) {
            controllers().transcriptSession().mergeSpeaker(QStringLiteral("Speaker 1"), QStringLiteral("Speaker 2"),
                                                         &stack);
        } else if (kind == QStringLiteral("Assign Person")) {
            controllers().shownTranscript().toggleTranscriptBlockSelection(0);
            controllers().peopleCatalog().reassignSelectedTranscriptBlocks(ana.id, &stack);
        } else if (kind == QStringLiteral("Split Turn")) {
            controllers().transcriptSession().splitTranscriptTurn(0, TextRange{5, 0}, &stack);
        } else {
            // Typing in a turn: the editor's own step, under a name of its own.
            stack.push(new QUndoCommand(kind));
        }
        // Fails if the edit pushed no step or one with another name. A failed ASSERT leaves only
        // edit(), and the calling test carries on.
        ASSERT_EQ(stack.undoText(), kind);
    }
};

TEST_P(SpeakerUndoButtons, FollowTheNameOfTheNextUndoStep)
{
    TranscriptDetailsView inspector(controllers().shownTranscript(), controllers().transcriptSession(),
                                    controllers().peopleCatalog(), workspace.undoStack);
    SpeakerRepairBar bar(controllers().shownTranscript(), controllers().transcriptSession(), controllers().peopleCatalog(),
                         workspace.undoStack);
    const QPushButton &inspectorUndo = *inspector.mergeControls()->undoButton();
    const QToolButton &barUndo = *bar.undoButton();
    // isVisibleTo() asks whether the button would show if its parent did, so neither widget has to
    // be shown.
    EXPECT_FALSE(inspectorUndo.isVisibleTo(inspector.mergeControls()));
    EXPECT_FALSE(barUndo.isVisibleTo(&bar));

    edit(GetParam().lastEdit);
    EXPECT_EQ(inspectorUndo.isVisibleTo(inspector.mergeControls()), GetParam().inspectorShowsUndo);
    EXPECT_EQ(barUndo.isVisibleTo(&bar), GetParam().barShowsUndo);

    // The edit of a transcript shown before is no step of the one shown now: its undo would do nothing.
    const TranscriptDocument edited = workspace.shown();
    // A folder path of its own makes this another recording, even though its text comes from the
    // same default body.
    TranscriptDocument another = workspace.transcriptWithBody(SpeakerEditingWorkspace::defaultBody);
    another.recordingFolderPath += QStringLiteral(" (another meeting)");
    workspace.showFromArchive(another);
    EXPECT_FALSE(inspectorUndo.isVisibleTo(inspector.mergeControls()));
    EXPECT_FALSE(barUndo.isVisibleTo(&bar));
    // The step has to survive the detour: were the stack cleared by showing another transcript,
    // the buttons expected here would stay hidden.
    workspace.showFromArchive(edited);
    EXPECT_EQ(inspectorUndo.isVisibleTo(inspector.mergeControls()), GetParam().inspectorShowsUndo);
    EXPECT_EQ(barUndo.isVisibleTo(&bar), GetParam().barShowsUndo);

    workspace.undoStack.undo();
    EXPECT_FALSE(inspectorUndo.isVisibleTo(inspector.mergeControls()));
    EXPECT_FALSE(barUndo.isVisibleTo(&bar));
}

// The inspector offers undo for two of the edits, the bar for four. "Typing" matches no branch of
// edit() and is pushed as a plain command, which shows that a non-empty stack alone is not enough
// for either button.
INSTANTIATE_TEST_SUITE_P(EachEdit, SpeakerUndoButtons,
                         testing::Values(UndoCase{QStringLiteral("Reassign Speaker"), true, true},
                                         UndoCase{QStringLiteral("Merge Speakers"), true, true},
                                         UndoCase{QStringLiteral("Assign Person"), false, true},
                                         UndoCase{QStringLiteral("Split Turn"), false, true},
                                         UndoCase{QStringLiteral("Typing"), false, false}));

} // namespace
