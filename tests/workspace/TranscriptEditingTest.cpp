/*
 * Checks edits of a shown transcript: typing into a turn, replacing the whole body, splitting a
 * turn and renaming a speaker. The tests build an EditingWorkspace, call its transcript session
 * controller and compare the shown body, signals, status text and undo stack with what is
 * expected. Writes and the rewriting of headings end later than the call that starts them, so a
 * wait such as finishWrites comes before a file that should exist is read. Block IDs are positions
 * in the parsed body counted from 0, so a split moves the IDs behind it up by one.
 */
#include "EditingWorkspace.h"
#include "EventLoopWaiting.h"
#include "QStringPrinting.h"
#include "ShownTranscriptTestAccess.h"
#include "models/TextRange.h"
#include "platform/FileContents.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/SplitTurnAvailability.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceControllers.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// Parses the shown body anew, so a check on the blocks tests the text itself and not a reading
// that a controller keeps.
QList<TranscriptBlock> blocksOf(const EditingWorkspace &workspace)
{
    return TranscriptBlockParser::parse(workspace.shown().body);
}

} // namespace

// Two calls that must do nothing come first, then a real edit. In that order the missing file and
// the untouched status can be checked before anything has been saved.
TEST(TranscriptBlockEdit, ReplacesTheBlocksTextAndSavesUnlessTheBodyStaysTheSame)
{
    EditingWorkspace workspace;
    WorkspaceControllers &controllers = *workspace.controllers;

    // Trimmed on writing, so the body does not change.
    controllers.transcriptSession().updateTranscriptBlock(1, QStringLiteral("  Let us begin with the budget.\n"));
    // The default body has three turns, with IDs 0 to 2, so 7 names none and the call must be
    // ignored without a status or an error.
    controllers.transcriptSession().updateTranscriptBlock(7, QStringLiteral("No such block."));
    EXPECT_FALSE(workspace.savedRecordingTranscript());
    EXPECT_EQ(controllers.statusAlerts().statusText(), QStringLiteral("No recording loaded"));

    workspace.tick();
    controllers.transcriptSession().updateTranscriptBlock(1, QStringLiteral("Let us begin."));
    EXPECT_EQ(blocksOf(workspace).at(1).text, QStringLiteral("Let us begin."));
    EXPECT_EQ(blocksOf(workspace).at(1).speaker, QStringLiteral("Speaker 2"));
    EXPECT_EQ(workspace.shown().updatedAt, workspace.fixture.now);
    // The save ends after the call returns, and its status text is the sign that the file is
    // there. The assertion stops the test on a timeout, since the next line dereferences the saved
    // transcript.
    ASSERT_TRUE(
        waitUntil([&] { return controllers.statusAlerts().statusText() == QStringLiteral("Edits saved locally"); }));
    EXPECT_EQ(workspace.savedRecordingTranscript()->body, workspace.shown().body);
}

namespace {

// An edit of the shown transcript, and what it tells those who follow it.
struct ShownEdit {
    // Shown by SCOPED_TRACE when a check fails, so it may hold blanks.
    const char *name;
    QString body;
    // Gets the undo stack as well as the controllers, because a case may push a step onto it or,
    // as "typing undone" does, take one back.
    std::function<void(WorkspaceControllers &, QUndoStack &)> edit;
    // The turn whose text alone changed; none when anything else of the transcript did.
    std::optional<int> onlyTextOf;
};

} // namespace

// Typing wakes only the screens that show the turns' text; whatever changes a heading, a speaker or a turn's place
// reaches every screen.
TEST(ShownTranscriptEdit, TellsATurnsTextApartFromEveryOtherChange)
{
    const QString passageBody = QStringLiteral("Agenda\n\n[00:05] Speaker 1\nGood morning, everyone.");
    // Makes an edit to be run later. The ID and the text are captured by value, because the
    // returned function outlives this call and is stored in the list below.
    const auto typeInto = [](int blockID, QString text) {
        return [blockID, text](WorkspaceControllers &controllers, QUndoStack &undoStack) {
            controllers.transcriptSession().updateTranscriptBlock(blockID, text, &undoStack);
        };
    };
    // Each case pairs a body and an edit with the signal it must cause. With passageBody, the
    // passage before the first heading is block 0 and Speaker 1's turn is block 1; with the
    // default body, block 0 is already a turn with a heading.
    const QList<ShownEdit> edits = {
        {"a key typed into a turn", EditingWorkspace::defaultBody,
         typeInto(1, QStringLiteral("Let us begin with the budget!")), 1},
        {"a turn typed empty", EditingWorkspace::defaultBody, typeInto(2, QString()), 2},
        {"the passage before the first heading typed away", passageBody, typeInto(0, QString()), 0},
        {"typing undone", EditingWorkspace::defaultBody,
         [](WorkspaceControllers &, QUndoStack &undoStack) { undoStack.undo(); }, 1},
        // Only a heading typed at the very start of the body makes a turn: anywhere else it stays text.
        {"a heading typed into a turn's text", EditingWorkspace::defaultBody,
         typeInto(1, QStringLiteral("Let us begin.\n[00:08] Speaker 3")), 1},
        {"a heading typed before the passage", passageBody, typeInto(0, QStringLiteral("[00:01] Ann\nAgenda")),
         std::nullopt},
        {"a turn split", EditingWorkspace::defaultBody,
         [](WorkspaceControllers &controllers, QUndoStack &undoStack) {
             // Offset 7 is the "b" of "begin" in "Let us begin with the budget, now.", the text
             // the set-up step below has typed by then. The new heading changes more than a turn's
             // text, so no ID is expected.
             controllers.transcriptSession().splitTranscriptTurn(1, TextRange{7, 0}, &undoStack);
         },
         std::nullopt},
        {"a speaker renamed", EditingWorkspace::defaultBody,
         [](WorkspaceControllers &controllers, QUndoStack &) {
             // Renaming rewrites the headings in the background, and the loop compares the body
             // right after the edit. Without the finishing call that follows, the old body would
             // still be shown at that point.
             controllers.transcriptSession().updateSpeakerName(QStringLiteral("Speaker 2"), QStringLiteral("Bea"));
             controllers.transcriptSession().finishTypedTextSaving();
         },
         std::nullopt},
    };
    // A new workspace for each case keeps one case's undo steps, signals and saved file out of the
    // next.
    for (const ShownEdit &shownEdit : edits) {
        SCOPED_TRACE(shownEdit.name);
        EditingWorkspace workspace(shownEdit.body);
        WorkspaceControllers &controllers = *workspace.controllers;
        // The step that "typing undone" takes back.
        typeInto(1, QStringLiteral("Let us begin with the budget, now."))(controllers, workspace.undoStack);
        // Taken after the set-up step, so that undoing this step counts as a change of the body
        // too.
        const QString before = workspace.shown().body;
        // Both spies start after the set-up step, otherwise its own signal would be counted with
        // those of the edit under test.
        QSignalSpy changed(&controllers.shownTranscript(), &ShownTranscriptController::transcriptChanged);
        QSignalSpy turnTextChanged(&controllers.shownTranscript(), &ShownTranscriptController::turnTextChanged);

        shownEdit.edit(controllers, workspace.undoStack);

        EXPECT_NE(workspace.shown().body, before);
        // Asks whether an ID is given, not whether it is nonzero: 0 is a valid answer, as for the
        // passage before the first heading.
        if (shownEdit.onlyTextOf) {
            EXPECT_EQ(changed.size(), 0);
            // Must stop the test when it fails, since the next line takes the first signal from
            // the list.
            ASSERT_EQ(turnTextChanged.size(), 1);
            // The outer first() is the first emission, the inner one its first argument: the ID of
            // the turn whose text changed.
            EXPECT_EQ(turnTextChanged.first().first().toInt(), *shownEdit.onlyTextOf);
        } else {
            // The two signals exclude each other: a change beyond one turn's text is told once
            // through transcriptChanged and not also as a change of text.
            EXPECT_EQ(changed.size(), 1);
            EXPECT_EQ(turnTextChanged.size(), 0);
        }
        workspace.finishWrites();
        EXPECT_EQ(workspace.savedRecordingTranscript()->body, workspace.shown().body);
    }
}

// Replaces a body spoken by Speakers 1 and 2 with one spoken by 2 and 3. A speaker who stays must
// keep the slot, and the newcomer takes the one that was set free.
TEST(TranscriptBodyEdit, ReconcilesThePaletteWithTheNewSpeakers)
{
    EditingWorkspace workspace;
    // A copy from before the edit. The expected slots are looked up in it, so the test does not
    // depend on which numbers the palette hands out.
    const QMap<QString, qint64> slotsBefore = workspace.shown().speakerPaletteSlots;

    workspace.controllers->transcriptSession().updateTranscriptBody(
        QStringLiteral("[00:00] Speaker 2\nHi.\n\n[00:04] Speaker 3\nHello."));

    // Speaker 2 keeps its slot, Speaker 3 gets the one Speaker 1 had, and Speaker 1 is gone from
    // the map. Comparing whole maps also catches an entry left behind.
    EXPECT_EQ(workspace.shown().speakerPaletteSlots,
              (QMap<QString, qint64>{{QStringLiteral("Speaker 2"), slotsBefore.value(QStringLiteral("Speaker 2"))},
                                     {QStringLiteral("Speaker 3"), slotsBefore.value(QStringLiteral("Speaker 1"))}}));
}

struct SplitCheck {
    // Becomes part of the test's name in GoogleTest, so it must be made of letters and digits and
    // differ from the other cases' names.
    const char *name;
    int blockID;
    // A start and a length in UTF-16 units; no value means that nothing is selected and no
    // insertion point is set.
    std::optional<TextRange> range;
    // Empty when the split is available.
    QString reason;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of SplitCheck. Without it, a failure would show the struct's raw bytes.
void PrintTo(const SplitCheck &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class SplitTurnCheck : public testing::TestWithParam<SplitCheck> {};

TEST_P(SplitTurnCheck, AnswersInOrderOfItsSteps)
{
    // Block 1's text: "Hi 😀 there", the face taking two UTF-16 units at 3 and 4.
    EditingWorkspace workspace(QStringLiteral("[00:00] Speaker 1\nHello there\n\n[00:05] Speaker 2\nHi \U0001F600 there"));
    // An empty reason stands for an available split, so a case needs no separate flag. The whole
    // answer is compared, which checks the wording of a refusal along with the refusal.
    const SplitTurnAvailability expected = GetParam().reason.isEmpty()
        ? SplitTurnAvailability::available()
        : SplitTurnAvailability::unavailable(GetParam().reason);
    EXPECT_EQ(workspace.controllers->transcriptSession().splitTurnAvailability(GetParam().blockID, GetParam().range),
              expected);
}

// The exact texts a refusal must carry. The SplitTurn tests further down use two of them again, so
// a change of wording has to be made here just once.
const QString noLongerAvailable = QStringLiteral("This transcript turn is no longer available.");
const QString placeInsertionPoint =
    QStringLiteral("Place the insertion point or select the suffix where the new turn should begin.");
const QString invalidSelection = QStringLiteral("The current text selection is no longer valid.");
const QString afterBeginning = QStringLiteral("Move the split boundary after the beginning of this turn.");
const QString beforeEnd = QStringLiteral("Move the split boundary before the end of this turn.");

// Block 0's text, "Hello there", is 11 units long. A start of 12 lies past it, and {6, 6} would
// end at 12, so both are invalid; {6, 5} ends exactly at 11 and is a proper suffix. Offsets 0 and
// 11 are valid places but would leave one side empty, so they get their own reasons, while 10
// still leaves the final "e". In block 1, offset 4 falls between the two halves of the surrogate
// pair and 5 just behind it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTurnCheck,
    testing::Values(SplitCheck{"NoSuchBlock", 2, TextRange{5, 0}, noLongerAvailable},
                    SplitCheck{"NoSelection", 0, std::nullopt, placeInsertionPoint},
                    SplitCheck{"NoPlace", 0, TextRange{-1, 0}, invalidSelection},
                    SplitCheck{"PastTheText", 0, TextRange{12, 0}, invalidSelection},
                    SplitCheck{"RunsPastTheText", 0, TextRange{6, 6}, invalidSelection},
                    SplitCheck{"InsideACharacter", 1, TextRange{4, 0}, invalidSelection},
                    SplitCheck{"AtTheStart", 0, TextRange{0, 0}, afterBeginning},
                    SplitCheck{"AtTheEnd", 0, TextRange{11, 0}, beforeEnd},
                    SplitCheck{"BeforeTheLastCharacter", 0, TextRange{10, 0}, QString()},
                    SplitCheck{"BetweenWords", 0, TextRange{5, 0}, QString()},
                    SplitCheck{"SelectedSuffix", 0, TextRange{6, 5}, QString()},
                    SplitCheck{"AfterTheFace", 1, TextRange{5, 0}, QString()}),
    [](const testing::TestParamInfo<SplitCheck> &info) { return info.param.name; });

// Follows a successful split through all it touches: the blocks, the selection, the messages, the
// undo stack and the saved file.
TEST(SplitTurn, SplitsIntoAnUntimedTurnOfTheSameSpeakerAndSelectsIt)
{
    EditingWorkspace workspace(QStringLiteral("[00:00] Speaker 1\nHello there\n\n[00:05] Speaker 2\nBye."));
    WorkspaceControllers &controllers = *workspace.controllers;
    // Set beforehand to show that a split that succeeds clears an error left by something earlier.
    controllers.statusAlerts().setErrorMessage(QStringLiteral("An earlier complaint"));
    controllers.shownTranscript().toggleTranscriptBlockSelection(1);

    // Offset 5 cuts "Hello there" before its blank. The new turn's text is expected as "there", so
    // the blank at the cut belongs to neither turn.
    EXPECT_TRUE(controllers.transcriptSession().splitTranscriptTurn(0, TextRange{5, 0}, &workspace.undoStack));
    workspace.finishWrites();

    const QList<TranscriptBlock> blocks = blocksOf(workspace);
    // Two turns must have become three. The assertion guards the at() calls below, which need an
    // index within the list.
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks.at(0).text, QStringLiteral("Hello"));
    EXPECT_EQ(blocks.at(1).headingStyle, TranscriptBlock::HeadingStyle::derivedSplit());
    EXPECT_EQ(blocks.at(1).speaker, QStringLiteral("Speaker 1"));
    EXPECT_EQ(blocks.at(1).text, QStringLiteral("there"));
    EXPECT_EQ(controllers.shownTranscript().selectedTranscriptBlockIDs(), QSet<int>{1});
    EXPECT_FALSE(controllers.statusAlerts().errorMessage());
    EXPECT_EQ(controllers.statusAlerts().statusText(), QStringLiteral("Turn split · new turn has no timestamp"));
    EXPECT_EQ(workspace.undoStack.undoText(), QStringLiteral("Split Turn"));
    EXPECT_EQ(workspace.savedRecordingTranscript()->body, workspace.shown().body);
}

// The refusal has to reach the user as an error and a status, while the document and the undo
// stack stay as they were.
TEST(SplitTurn, RefusedSplitShowsTheReasonAndChangesNothing)
{
    EditingWorkspace workspace;
    // A full copy, so the comparison below covers every compared field of the document and not the
    // body alone.
    const TranscriptDocument before = workspace.shown();

    EXPECT_FALSE(workspace.controllers->transcriptSession().splitTranscriptTurn(0, std::nullopt, &workspace.undoStack));

    EXPECT_EQ(workspace.controllers->statusAlerts().errorMessage(), placeInsertionPoint);
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(), QStringLiteral("Split Turn unavailable"));
    EXPECT_EQ(workspace.shown(), before);
    // A refused split must not leave a step behind, or the next undo would appear to do nothing.
    EXPECT_EQ(workspace.undoStack.count(), 0);
}

// Having no transcript is answered with the same reason as a block ID that no longer exists, even
// though {1, 0} would be a fair place in a turn.
TEST(SplitTurn, WithoutATranscriptNothingCanBeSplit)
{
    EditingWorkspace workspace;
    ShownTranscriptTestAccess::show(*workspace.controllers, std::nullopt, std::nullopt);
    EXPECT_EQ(workspace.controllers->transcriptSession().splitTurnAvailability(0, TextRange{1, 0}),
              SplitTurnAvailability::unavailable(noLongerAvailable));
}

namespace {

// Holds the label "Speaker 1" in a timed, an untimed split and a plain heading, and once in a
// turn's text, where it must survive. "Speaker 10" begins with the same characters, so a rename
// that compared just the beginning of a label would spoil it.
const QString renameBody = QStringLiteral(
    "[00:05] Speaker 1\nSpeaker 1 said hello.\n\n## [Untimed split] Speaker 1\n\nMore.\n\n## Speaker 1\n\nNotes.\n\n"
    "[00:07] Speaker 10\nTen.\n\n[00:09] Speaker 2\nTwo.");

} // namespace

// Renames and then takes the name back. The second half depends on the first: the original label
// has to be kept beside the new name for the old body to return exactly.
TEST(SpeakerRename, RewritesEveryHeadingOfTheLabelAndNothingElse)
{
    EditingWorkspace workspace(renameBody);
    workspace.tick();

    // The blanks around the name are dropped, as the expected headings and the stored name show.
    workspace.controllers->transcriptSession().updateSpeakerName(QStringLiteral("Speaker 1"), QStringLiteral(" Ana "));
    workspace.finishWrites();

    EXPECT_EQ(workspace.shown().body,
              QStringLiteral("[00:05] Ana\nSpeaker 1 said hello.\n\n## [Untimed split] Ana\n\nMore.\n\n## Ana\n\nNotes.\n\n"
                             "[00:07] Speaker 10\nTen.\n\n[00:09] Speaker 2\nTwo."));
    // Names and palette slots stay keyed by the original label, not by the name shown. That is why
    // the later call still says "Speaker 1" although no heading does.
    EXPECT_EQ(workspace.shown().speakerNames.value(QStringLiteral("Speaker 1")), QStringLiteral("Ana"));
    EXPECT_TRUE(workspace.shown().speakerPaletteSlots.contains(QStringLiteral("Speaker 1")));
    EXPECT_EQ(workspace.shown().updatedAt, workspace.fixture.now);
    EXPECT_EQ(workspace.controllers->statusAlerts().statusText(), QStringLiteral("Speaker names saved locally"));
    EXPECT_EQ(workspace.savedRecordingTranscript()->body, workspace.shown().body);

    // An empty field gives the speaker its label back.
    workspace.controllers->transcriptSession().updateSpeakerName(QStringLiteral("Speaker 1"), QString());
    workspace.finishWrites();
    // The passage that mentions Speaker 1 was not touched by either rename, so the whole body can
    // be compared with the original.
    EXPECT_EQ(workspace.shown().body, renameBody);
    EXPECT_FALSE(workspace.shown().speakerNames.contains(QStringLiteral("Speaker 1")));
}

// Names holding "$1", "\1" or backslashes would be altered if the name were used as a pattern's
// replacement text. It has to go into the heading as plain characters.
TEST(SpeakerRename, KeepsEveryCharacterOfTheNameAsTyped)
{
    for (const QString &name : {QStringLiteral("Ana $1 & Co"), QStringLiteral(R"(C:\Users\ana)"), QStringLiteral(R"(\1 $0 \\)")}) {
        EditingWorkspace workspace;
        workspace.controllers->transcriptSession().updateSpeakerName(QStringLiteral("Speaker 2"), name);
        workspace.finishWrites();
        // Reads the name back from the heading in the body, while the next check reads the list of
        // speakers; both must give what was typed. Speaker 2 is at index 1 in each.
        EXPECT_EQ(TranscriptBlockParser::parse(workspace.shown().body).at(1).speaker, name);
        EXPECT_EQ(workspace.controllers->transcriptSession().speakerNameEntries().at(1).displayName, name);
    }
}

// A heading is one line, so a line break kept in a name would push the rest of it into the turn's
// text. The two breaks together give one blank, not two.
TEST(SpeakerRename, InnerLineBreaksAndTabsBecomeOneBlank)
{
    EditingWorkspace workspace;
    workspace.controllers->transcriptSession().updateSpeakerName(QStringLiteral("Speaker 2"),
                                                               QStringLiteral("Ana\n\nMaría\tLópez"));
    workspace.finishWrites();
    EXPECT_EQ(workspace.shown().speakerNames.value(QStringLiteral("Speaker 2")), QStringLiteral("Ana María López"));
    // Still three blocks, so the name neither broke its heading nor made a new one.
    EXPECT_EQ(blocksOf(workspace).size(), 3);
}

// A heading as a transcript may write it, and the body once one speaker of it is renamed.
struct HeadingForm {
    const char *name;
    QString body;
    // The label as the parser gives it, without the blanks that may stand around it in the
    // heading.
    QString label;
    QString newName;
    // The whole body expected, written out by hand, so everything outside the renamed headings is
    // checked too.
    QString renamed;
};

void PrintTo(const HeadingForm &form, std::ostream *out)
{
    *out << form.name;
}

class SpeakerRenameOfHeadingForm : public testing::TestWithParam<HeadingForm> {};

// The headings are rewritten off the window's thread, and the reading of the new body is what every view is shown:
// the file saved is, byte for byte, the one that rewriting the whole body at once on the window's thread saved.
TEST_P(SpeakerRenameOfHeadingForm, SavesWhatRewritingTheWholeBodyAtOnceSaved)
{
    const HeadingForm &form = GetParam();
    EditingWorkspace workspace(form.body);
    TranscriptSessionController &session = workspace.controllers->transcriptSession();
    const TranscriptDocument before = workspace.shown();

    // The reference is made on a copy: renameSpeaker changes the document it is given, and
    // "before" is needed again for the second run.
    TranscriptDocument atOnce = before;
    (void)TranscriptSessionController::renameSpeaker(atOnce, form.label, form.newName);
    // Stamped by hand because the whole documents are compared at the end, and the rename through
    // the session stamps its result with the same time.
    atOnce.updatedAt = workspace.fixture.now;
    // Checks the reference itself against the handwritten body first; otherwise two equally wrong
    // results would pass as equal.
    ASSERT_EQ(atOnce.body, form.renamed);
    workspace.controllers->shownTranscript().setTranscript(atOnce);
    session.persistCurrentTranscript(QStringLiteral("Speaker names saved locally"));
    workspace.finishWrites();
    // Must be read now, since the second run writes to the same path.
    const QByteArray savedAtOnce = readFileContents(workspace.recordingTranscriptPath()).value();

    // Puts the old transcript back, so that the session's rename starts from the same state as the
    // reference did.
    workspace.controllers->shownTranscript().setTranscript(before);
    session.updateSpeakerName(form.label, form.newName);
    workspace.finishWrites();

    EXPECT_EQ(workspace.shown(), atOnce);
    EXPECT_EQ(readFileContents(workspace.recordingTranscriptPath()).value(), savedAtOnce);
    // The views are handed the rename's own reading, not each a reading of the body made anew.
    EXPECT_TRUE(session.transcriptBlocks().at(0).text.sharesMemoryWith(session.transcriptBlocks().at(0).text));
}

// The forms where a careless rewrite would go wrong. "Bo" must not touch "Bob" or "Bo 2";
// heading-like lines that begin with a blank are a turn's text; blanks around a label and "\r\n"
// line ends stay as written. The first form has punctuation in the label and "$1" in the name,
// which must both be taken literally.
INSTANTIATE_TEST_SUITE_P(
    Forms, SpeakerRenameOfHeadingForm,
    testing::Values(
        HeadingForm{"LabelWithBlanksAndPunctuation", QStringLiteral("[00:00] Dr. O'Neil (PM)\nHi.\n\n[00:04] Speaker 2\nHo."),
                    QStringLiteral("Dr. O'Neil (PM)"), QStringLiteral("Ana-María, Jr. $1"),
                    QStringLiteral("[00:00] Ana-María, Jr. $1\nHi.\n\n[00:04] Speaker 2\nHo.")},
        HeadingForm{"ALabelOtherLabelsStartWith",
                    QStringLiteral("[00:00] Bo\nHi.\n\n[00:02] Bob\nYes.\n\n[00:04] Bo 2\nNo.\n\n[00:06] Bo\nBye."),
                    QStringLiteral("Bo"), QStringLiteral("Cy"),
                    QStringLiteral("[00:00] Cy\nHi.\n\n[00:02] Bob\nYes.\n\n[00:04] Bo 2\nNo.\n\n[00:06] Cy\nBye.")},
        HeadingForm{"EveryKindOfHeading",
                    QStringLiteral("[00:00] Speaker 1\nHi.\n\n## [Untimed split] Speaker 1\n\nMore.\n\n## Speaker 1\n\nNotes."),
                    QStringLiteral("Speaker 1"), QStringLiteral("Ana"),
                    QStringLiteral("[00:00] Ana\nHi.\n\n## [Untimed split] Ana\n\nMore.\n\n## Ana\n\nNotes.")},
        HeadingForm{"HeadingLinesInATurnsText",
                    QStringLiteral("[00:00] Speaker 1\nShe read:\n [00:03] Speaker 1\n ## Speaker 1\nand went on.\n\n"
                                   "[00:09] Speaker 2\nOK."),
                    QStringLiteral("Speaker 1"), QStringLiteral("Ana"),
                    QStringLiteral("[00:00] Ana\nShe read:\n [00:03] Speaker 1\n ## Speaker 1\nand went on.\n\n"
                                   "[00:09] Speaker 2\nOK.")},
        HeadingForm{"BlanksAroundTheLabel", QStringLiteral("[00:00]   Speaker 1  \nHi.\n\n[00:04] Speaker 2\nHo."),
                    QStringLiteral("Speaker 1"), QStringLiteral("Ana"),
                    QStringLiteral("[00:00]   Ana  \nHi.\n\n[00:04] Speaker 2\nHo.")},
        HeadingForm{"WindowsLineEnds", QStringLiteral("[00:00] Speaker 1\r\nHi.\r\n\r\n[00:04] Speaker 2\r\nHo."),
                    QStringLiteral("Speaker 1"), QStringLiteral("Ana"),
                    QStringLiteral("[00:00] Ana\r\nHi.\r\n\r\n[00:04] Speaker 2\r\nHo.")}),
    [](const testing::TestParamInfo<HeadingForm> &info) { return info.param.name; });

// Whatever changes in the transcript while its headings are rewritten stays, and the rename lands on it.
TEST(SpeakerRename, KeepsWhatChangesWhileTheHeadingsAreRewritten)
{
    const struct {
        const char *name;
        // Runs after the rename was asked for and before it reaches the shown body.
        std::function<void(TranscriptSessionController &, QUndoStack &)> change;
        QString renamed;
        // The name stored for the label "Speaker 1" once everything has settled.
        QString name1;
    } changes[] = {
        {"keys typed into two turns",
         [](TranscriptSessionController &session, QUndoStack &undoStack) {
             // Block 1 belongs to the other speaker, but block 2 is one of the turns whose
             // headings are being rewritten, so its new text and its new heading have to come
             // together.
             session.updateTranscriptBlock(1, QStringLiteral("Let us begin."), &undoStack);
             session.updateTranscriptBlock(2, QStringLiteral("The numbers are in. Finally."), &undoStack);
         },
         QStringLiteral("[00:00] Ana\nGood morning, everyone.\n\n[00:05] Speaker 2\nLet us begin.\n\n"
                        "[00:12] Ana\nThe numbers are in. Finally."),
         QStringLiteral("Ana")},
        {"a turn split",
         [](TranscriptSessionController &session, QUndoStack &undoStack) {
             // The split moves the last turn from ID 2 to 3 while the rename is under way. Its
             // heading must still become "Ana", so the result cannot simply be laid over the old
             // positions.
             session.splitTranscriptTurn(1, TextRange{7, 0}, &undoStack);
         },
         QStringLiteral("[00:00] Ana\nGood morning, everyone.\n\n[00:05] Speaker 2\nLet us\n\n"
                        "## [Untimed split] Speaker 2\n\nbegin with the budget.\n\n[00:12] Ana\nThe numbers are in."),
         QStringLiteral("Ana")},
        {"the speaker renamed again",
         [](TranscriptSessionController &session, QUndoStack &) {
             // Names the speaker by its label, since "Ana" has not reached the body yet. The later
             // name must win in the headings and in the stored names.
             session.updateSpeakerName(QStringLiteral("Speaker 1"), QStringLiteral("Anna"));
         },
         QStringLiteral("[00:00] Anna\nGood morning, everyone.\n\n[00:05] Speaker 2\nLet us begin with the budget.\n\n"
                        "[00:12] Anna\nThe numbers are in."),
         QStringLiteral("Anna")},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.name);
        EditingWorkspace workspace;
        TranscriptSessionController &session = workspace.controllers->transcriptSession();
        session.updateSpeakerName(QStringLiteral("Speaker 1"), QStringLiteral("Ana"));
        // Nothing ran on the window's thread since: the rename is still on its way.
        ASSERT_EQ(workspace.shown().body, EditingWorkspace::defaultBody);

        // Nothing may wait between the rename and this call; a wait would let the rename land
        // first and the case would no longer test the overlap.
        change.change(session, workspace.undoStack);
        workspace.finishWrites();

        EXPECT_EQ(workspace.shown().body, change.renamed);
        EXPECT_EQ(workspace.shown().speakerNames.value(QStringLiteral("Speaker 1")), change.name1);
        EXPECT_EQ(workspace.savedRecordingTranscript()->body, change.renamed);
    }
}

// The undo step is made while the headings still read "Speaker 1" and is taken back after they
// read "Ana". Undo must restore the typed text alone and not bring the old headings back.
TEST(SpeakerRename, KeysTypedWhileTheHeadingsAreRewrittenAreUndoneWithoutTheRename)
{
    EditingWorkspace workspace;
    TranscriptSessionController &session = workspace.controllers->transcriptSession();
    session.updateSpeakerName(QStringLiteral("Speaker 1"), QStringLiteral("Ana"));
    session.updateTranscriptBlock(2, QStringLiteral("The numbers are in. Finally."), &workspace.undoStack);
    workspace.finishWrites();

    workspace.undoStack.undo();
    workspace.finishWrites();
    // A plain replace is enough for the expected body, because the default body has "Speaker 1" in
    // its headings and nowhere in its text. It is done on a copy, since replace changes the string
    // in place.
    const QString renamed = QString(EditingWorkspace::defaultBody).replace(QStringLiteral("Speaker 1"), QStringLiteral("Ana"));
    EXPECT_EQ(workspace.shown().body, renamed);
    EXPECT_EQ(workspace.savedRecordingTranscript()->body, renamed);

    // Redo must likewise bring back the typed "Finally." and keep the renamed headings.
    workspace.undoStack.redo();
    workspace.finishWrites();
    EXPECT_EQ(workspace.savedRecordingTranscript()->body,
              QString(renamed).replace(QStringLiteral("are in."), QStringLiteral("are in. Finally.")));
}

struct RefusedRename {
    const char *name;
    QString typed;
    // Empty when the rename is ignored without a word.
    QString message;
};

void PrintTo(const RefusedRename &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class SpeakerRenameRefusal : public testing::TestWithParam<RefusedRename> {};

// Starts from a speaker already renamed, so that "the name already shown" differs from the label
// and can be tried as a case of its own.
TEST_P(SpeakerRenameRefusal, ChangesNothing)
{
    EditingWorkspace workspace;
    TranscriptDocument shown = workspace.shown();
    // The name is entered in the map and, below, in the headings; the two have to agree, as they
    // would after a real rename.
    shown.speakerNames.insert(QStringLiteral("Speaker 2"), QStringLiteral("Bob"));
    shown.body = EditingWorkspace::defaultBody;
    shown.body.replace(QStringLiteral("Speaker 2"), QStringLiteral("Bob"));
    workspace.showAsRecording(shown);

    workspace.controllers->transcriptSession().updateSpeakerName(QStringLiteral("Speaker 2"), GetParam().typed);

    EXPECT_EQ(workspace.shown(), shown);
    // No file at all may exist, since showing the transcript saves nothing and a refused rename
    // must not start a save.
    EXPECT_FALSE(workspace.savedRecordingTranscript());
    if (GetParam().message.isEmpty())
        EXPECT_FALSE(workspace.controllers->statusAlerts().errorMessage());
    else
        EXPECT_EQ(workspace.controllers->statusAlerts().errorMessage(), GetParam().message);
}

// " Bob" equals the present name once trimmed, so there is nothing to do or to report. "Speaker 1"
// is the name another speaker is shown under. The last name has 61 characters, one more than the
// limit of 60.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeakerRenameRefusal,
    testing::Values(
        RefusedRename{"NameAlreadyShown", QStringLiteral(" Bob"), QString()},
        RefusedRename{"NameOfAnotherSpeaker", QStringLiteral("Speaker 1"),
                      QStringLiteral("Another speaker is already shown as “Speaker 1”. Merge the two speakers to combine them.")},
        RefusedRename{"LongerThanTheListsShow", QString(61, u'n'),
                      QStringLiteral("A speaker name can have at most 60 characters.")}),
    [](const testing::TestParamInfo<RefusedRename> &info) { return info.param.name; });

// A label of exactly 60 characters counts as a speaker; with the "b" added it has 61 and is left
// out. "Agenda" shows that a heading without a time is counted as well, and that labels come in
// the order of the body.
TEST(SpeakerLabels, LabelsOfMoreThanSixtyCharactersAreNoSpeakers)
{
    const QString sixty(60, u'a');
    const QString body = QStringLiteral("[00:00] ") + sixty + QStringLiteral("\nHi.\n\n[00:01] ") + sixty
        + QStringLiteral("b\nHo.\n\n## Agenda\n\nText.");
    EXPECT_EQ(TranscriptSessionController::detectedSpeakerLabels(body), (QStringList{sixty, QStringLiteral("Agenda")}));
}
