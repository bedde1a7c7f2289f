/*
 * Drives a SpeakerRepairBar with synthetic keys, clicks and menu picks, and checks what follows in
 * the transcript body, the selection, the undo stack and the people catalog. The main fixture puts
 * one bar over a three-turn transcript; tests that need another body bring their own workspace and
 * bar. Turns are addressed by block ID, counted from zero in body order. Refreshes are queued, so
 * a test selects turns, lets the event loop run, and then reads or works the bar.
 */
#include "QStringPrinting.h"
#include "SpeakerViewTesting.h"
#include "views/transcript/SpeakerRepairBar.h"
#include "views/widgets/PersonEditorSheet.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Compared word for word with the status alert after a refused creation.
const QString duplicatePersonMessage = QStringLiteral("A Person with that name and organization already exists.");

// A transcript of three turns, the last an untimed split turn without a speaker of its own.
const QString threeTurns = QStringLiteral(
    "[00:00] Speaker 1\nGood morning.\n\n[00:05] Speaker 2\nThe budget.\n\n[00:09]\nNo speaker here.");

class SpeakerRepairBarTest : public testing::Test, public SpeakerViewTest {
protected:
    SpeakerRepairBarTest()
        : SpeakerViewTest(threeTurns)
    {
    }

    // Toggles each turn, so calls add up: select({0}) followed by select({1}) leaves both
    // selected, and naming a selected turn again would deselect it.
    void select(std::initializer_list<int> blockIDs)
    {
        for (int id : blockIDs)
            controllers().shownTranscript().toggleTranscriptBlockSelection(id);
        settle();
    }

    // Parses the shown body afresh, so a label counts only once it is in the transcript text
    // itself. A turn without a speaker gives an empty string, which keeps list positions equal to
    // turn positions.
    QStringList speakers() const
    {
        QStringList labels;
        for (const TranscriptBlock &block : TranscriptBlockParser::parse(workspace.shown().body))
            labels.append(block.speaker.value_or(QString()));
        return labels;
    }

    // The reference is good only while the sheet is open: once it has closed, settle() deletes it.
    PersonEditorSheet &openNewPersonSheet()
    {
        pickMenuItem(*bar.assignPersonButton()->menu(), QStringLiteral("New Person…"));
        return *bar.newPersonSheet();
    }

    // Built from controllers that belong to the SpeakerViewTest base, which is constructed before
    // this member and destroyed after it.
    SpeakerRepairBar bar{controllers().shownTranscript(), controllers().transcriptSession(), controllers().peopleCatalog(),
                         workspace.undoStack};
};

TEST_F(SpeakerRepairBarTest, SummaryCountsTheSelectedBlocks)
{
    select({0});
    EXPECT_EQ(bar.summary()->text(), QStringLiteral("1 turn selected."));
    // Adds to the turn selected above, hence two.
    select({1});
    EXPECT_EQ(bar.summary()->text(), QStringLiteral("2 turns selected."));
}

TEST_F(SpeakerRepairBarTest, ReturnReassignsTheTypedLabelAsTypedAndBlanksDoNothing)
{
    select({0});
    QTest::keyClicks(bar.speakerField(), QStringLiteral("   "));
    settle();
    EXPECT_FALSE(bar.reassignButton()->isEnabled());
    // Return does not pass through the button, so the button being disabled does not prove that
    // the key does nothing.
    QTest::keyClick(bar.speakerField(), Qt::Key_Return);
    EXPECT_EQ(speakers(), (QStringList{QStringLiteral("Speaker 1"), QStringLiteral("Speaker 2"), QString()}));

    QTest::keyClicks(bar.speakerField(), QStringLiteral("Speaker 2 "));
    settle();
    EXPECT_TRUE(bar.reassignButton()->isEnabled());
    QTest::keyClick(bar.speakerField(), Qt::Key_Return);

    // The blank typed after "Speaker 2" is gone: turn 0 now carries the very label that turn 1
    // has, so both count as one speaker.
    EXPECT_EQ(speakers(), (QStringList{QStringLiteral("Speaker 2"), QStringLiteral("Speaker 2"), QString()}));
    EXPECT_EQ(workspace.undoStack.undoText(), QStringLiteral("Reassign Speaker"));
    EXPECT_TRUE(controllers().shownTranscript().selectedTranscriptBlockIDs().isEmpty());
}

TEST_F(SpeakerRepairBarTest, AReassignmentThatChangesNothingKeepsTheSelectionAndTheText)
{
    // Turn 0 is already "Speaker 1", so the label typed next changes nothing.
    select({0});
    QTest::keyClicks(bar.speakerField(), QStringLiteral("Speaker 1"));
    bar.reassignButton()->click();
    settle();

    EXPECT_EQ(controllers().shownTranscript().selectedTranscriptBlockIDs(), QSet<int>{0});
    EXPECT_EQ(bar.speakerField()->text(), QStringLiteral("Speaker 1"));
    // No undo step either, or the user's next undo would appear to do nothing.
    EXPECT_EQ(workspace.undoStack.count(), 0);
}

TEST_F(SpeakerRepairBarTest, ChooseExistingOnlyFillsTheField)
{
    select({0});
    // Each label is offered as the body names it; the third turn has no speaker and adds no entry.
    EXPECT_EQ(menuEntries(*bar.chooseExistingButton()->menu()),
              (QStringList{QStringLiteral("Speaker 1"), QStringLiteral("Speaker 2")}));
    pickMenuItem(*bar.chooseExistingButton()->menu(), QStringLiteral("Speaker 2"));

    EXPECT_EQ(bar.speakerField()->text(), QStringLiteral("Speaker 2"));
    // The transcript waits for the Reassign button or Return, so a chosen label can still be
    // edited first.
    EXPECT_EQ(speakers().first(), QStringLiteral("Speaker 1"));
    EXPECT_EQ(controllers().shownTranscript().selectedTranscriptBlockIDs(), QSet<int>{0});
}

// An "&" in a label is the label's own, not the mark of a shortcut letter.
TEST(SpeakerRepairBarWithAnAmpersand, ChooseExistingShowsTheLabelAsWritten)
{
    SpeakerViewTest test(QStringLiteral("[00:00] Ana & Bob\nGood morning."));
    SpeakerRepairBar bar(test.controllers().shownTranscript(), test.controllers().transcriptSession(),
                         test.controllers().peopleCatalog(), test.workspace.undoStack);
    test.controllers().shownTranscript().toggleTranscriptBlockSelection(0);
    QCoreApplication::processEvents();
    QMenu &menu = *bar.chooseExistingButton()->menu();
    // Announces the menu without popping it up, so that entries filled in on showing are there to
    // count.
    emit menu.aboutToShow();
    ASSERT_EQ(menu.actions().size(), 1);
    // Qt derives iconText() from text() by stripping shortcut marks: "&&" comes out as "&" and a
    // lone "&" vanishes. This therefore reads the label as the menu displays it.
    EXPECT_EQ(menu.actions().first()->iconText(), QStringLiteral("Ana & Bob"));
    menu.actions().first()->trigger();
    EXPECT_EQ(bar.speakerField()->text(), QStringLiteral("Ana & Bob"));
}

// Beside an inspector in the first window the bar is narrow: its buttons wrap below the field rather than
// lose their titles.
TEST_F(SpeakerRepairBarTest, ANarrowBarKeepsEveryButtonWhole)
{
    // The second bar built below shares the fixture's controllers, so this selection holds for it
    // as well.
    select({0});
    // As in the window, whose column can be narrower than the bar would like: the host holds it to the width.
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    // Otherwise the layout would impose the bar's minimum size on the host, and the narrow widths
    // below would not be reached.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    auto *narrowBar = new SpeakerRepairBar(controllers().shownTranscript(), controllers().transcriptSession(),
                                           controllers().peopleCatalog(), workspace.undoStack, &host);
    column->addWidget(narrowBar);
    host.show();
    for (const int width : {900, 420, 300}) {
        host.resize(width, 400);
        QCoreApplication::processEvents();
        for (QAbstractButton *button : narrowBar->findChildren<QAbstractButton *>()) {
            // Hidden buttons take no part in the layout, so their geometry says nothing.
            if (!button->isVisible())
                continue;
            // A button narrower than its size hint would cut its title.
            EXPECT_GE(button->width(), button->sizeHint().width()) << width << ' ' << button->text().toStdString();
            // The right edge in host coordinates: in a host 300 wide, a button at 250 that is 60
            // wide ends at 310 and fails.
            EXPECT_LE(button->mapTo(&host, QPoint(button->width(), 0)).x(), width)
                << width << ' ' << button->text().toStdString();
        }
    }
}

TEST(SpeakerRepairBarWithoutSpeakers, ChooseExistingIsDisabled)
{
    SpeakerViewTest test(QStringLiteral("Notes without any heading."));
    SpeakerRepairBar bar(test.controllers().shownTranscript(), test.controllers().transcriptSession(),
                         test.controllers().peopleCatalog(), test.workspace.undoStack);
    // With no heading in the body there is no speaker label to offer.
    EXPECT_FALSE(bar.chooseExistingButton()->isEnabled());
}

TEST_F(SpeakerRepairBarTest, AssignPersonGivesTheSelectedBlocksThePersonsLabel)
{
    const Person ana = createPerson(QStringLiteral("Ana"), QStringLiteral("Acme"));
    // Turns 0 and 2 are not neighbours: turn 1 between them must keep its speaker.
    select({0, 2});
    EXPECT_EQ(menuEntries(*bar.assignPersonButton()->menu()),
              (QStringList{QStringLiteral("[People]"), QStringLiteral("Ana — Acme"), QStringLiteral("---"),
                           QStringLiteral("New Person…")}));
    pickMenuItem(*bar.assignPersonButton()->menu(), QStringLiteral("Ana — Acme"));

    // The selected timed turn without a speaker takes the person's label too.
    EXPECT_EQ(speakers(), (QStringList{QStringLiteral("Ana"), QStringLiteral("Speaker 2"), QStringLiteral("Ana")}));
    // The body takes the name alone, "Ana", although the menu shows "Ana — Acme"; the link from
    // that label to the person's ID is kept beside the body.
    EXPECT_EQ(workspace.shown().speakerPersonIDs.value(QStringLiteral("Ana")), ana.id);
    EXPECT_EQ(workspace.undoStack.undoText(), QStringLiteral("Assign Person"));
}

// One case: the turns toggled, the keys typed into the speaker field, and the name the New Person
// sheet should open with, empty when nothing can be suggested.
struct Suggestion {
    std::vector<int> selected;
    QString typed;
    QString proposed;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing case. The
// proposed name is left out because the failed comparison prints it anyway.
void PrintTo(const Suggestion &suggestion, std::ostream *out)
{
    *out << "selected " << testing::PrintToString(suggestion.selected) << ", typed ";
    PrintTo(suggestion.typed, out);
}

class SpeakerRepairBarSuggestion : public SpeakerRepairBarTest, public testing::WithParamInterface<Suggestion> {};

TEST_P(SpeakerRepairBarSuggestion, NewPersonStartsWithTheSuggestedName)
{
    for (int id : GetParam().selected)
        controllers().shownTranscript().toggleTranscriptBlockSelection(id);
    settle();
    QTest::keyClicks(bar.speakerField(), GetParam().typed);
    const PersonEditorSheet &sheet = openNewPersonSheet();

    EXPECT_EQ(sheet.nameField()->text(), GetParam().proposed);
    EXPECT_EQ(sheet.organizationField()->text(), QString());
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("New Person"));
}

// Typed text wins once trimmed, and blanks count as nothing typed. Then the selected turns decide,
// those without a speaker being ignored: {0, 2} gives "Speaker 1", while {0, 1} holds two
// different speakers and gives no name.
INSTANTIATE_TEST_SUITE_P(Cases, SpeakerRepairBarSuggestion,
                         testing::Values(Suggestion{{0, 1}, QStringLiteral("  Carla  "), QStringLiteral("Carla")},
                                         Suggestion{{0}, QStringLiteral("   "), QStringLiteral("Speaker 1")},
                                         Suggestion{{0, 2}, QString(), QStringLiteral("Speaker 1")},
                                         Suggestion{{0, 1}, QString(), QString()}));

// The opening passage typed away leaves the body, but keeps its place among the turns the editor selects by.
class SpeakerRepairBarAfterAnEmptiedOpening : public testing::Test, public SpeakerViewTest {
protected:
    // The passage before the first heading is block 0, which makes Speaker 1 block 1 and Speaker 2
    // block 2.
    SpeakerRepairBarAfterAnEmptiedOpening()
        : SpeakerViewTest(QStringLiteral(
              "Before the call.\n\n[00:00] Speaker 1\nGood morning.\n\n[00:05] Speaker 2\nThe budget."))
    {
    }

    SpeakerRepairBar bar{controllers().shownTranscript(), controllers().transcriptSession(), controllers().peopleCatalog(),
                         workspace.undoStack};
};

TEST_F(SpeakerRepairBarAfterAnEmptiedOpening, NewPersonSuggestsTheSelectedTurnsSpeaker)
{
    // A fresh parse of the body would now number Speaker 1 as 0 and Speaker 2 as 1. Looking up the
    // selected ID 1 in such a parse would suggest "Speaker 2", the wrong person.
    controllers().transcriptSession().updateTranscriptBlock(0, QString());
    ASSERT_FALSE(workspace.shown().body.contains(QStringLiteral("Before the call.")));
    controllers().shownTranscript().toggleTranscriptBlockSelection(1);
    settle();

    pickMenuItem(*bar.assignPersonButton()->menu(), QStringLiteral("New Person…"));

    ASSERT_NE(bar.newPersonSheet(), nullptr);
    EXPECT_EQ(bar.newPersonSheet()->nameField()->text(), QStringLiteral("Speaker 1"));
}

TEST_F(SpeakerRepairBarTest, NewPersonCreatesAndAssignsOrStaysOpenWhenTheStoreRefuses)
{
    // Has the name the sheet will suggest for turn 1 and no organization, so accepting the sheet
    // unchanged collides with this person.
    createPerson(QStringLiteral("Speaker 2"));
    select({1});
    PersonEditorSheet &sheet = openNewPersonSheet();
    sheet.actionButton()->click();
    EXPECT_EQ(controllers().statusAlerts().errorMessage(), duplicatePersonMessage);
    EXPECT_TRUE(sheet.isVisible());
    // A refused creation must not assign anything.
    EXPECT_EQ(workspace.undoStack.count(), 0);

    // The same sheet goes on being used; an organization makes the pair of name and organization
    // unique.
    QTest::keyClicks(sheet.organizationField(), QStringLiteral("Acme"));
    sheet.actionButton()->click();
    settle();

    // The closed sheet has been deleted, so the reference to it must not be used from here on.
    EXPECT_EQ(bar.newPersonSheet(), nullptr);
    EXPECT_TRUE(controllers().shownTranscript().selectedTranscriptBlockIDs().isEmpty());
    EXPECT_EQ(workspace.undoStack.undoText(), QStringLiteral("Assign Person"));
    // Names alone cannot tell the two people apart; the menu entry checked next, with its
    // organization, can.
    EXPECT_EQ(peopleNames(), (QStringList{QStringLiteral("Speaker 2"), QStringLiteral("Speaker 2")}));
    EXPECT_TRUE(menuEntries(*bar.assignPersonButton()->menu()).contains(QStringLiteral("Speaker 2 — Acme")));
}

TEST_F(SpeakerRepairBarTest, WhatWasTypedGoesWhenTheSelectionEmpties)
{
    select({0});
    QTest::keyClicks(bar.speakerField(), QStringLiteral("Carla"));
    // The selection grows from one turn to two without passing through empty, so the typed text
    // stays.
    select({1});
    EXPECT_EQ(bar.speakerField()->text(), QStringLiteral("Carla"));

    bar.clearButton()->click();
    settle();
    EXPECT_TRUE(controllers().shownTranscript().selectedTranscriptBlockIDs().isEmpty());
    EXPECT_EQ(bar.speakerField()->text(), QString());
}

} // namespace
