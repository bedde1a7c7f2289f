/*
 * Drives the list of speaker rows as a user would, with key presses, menu picks and sheet buttons,
 * and then compares the widgets with the shown transcript, the People catalog and the status
 * texts. A row has two forms: a text field for a meeting-only name, or a menu for a linked Person.
 * Tests prepare both through showWith() and createPerson(). After an edit, finishWrites() comes
 * before checks on rewritten headings and saved text, and settle() before checks on rows or sheets
 * that follow later.
 */
#include "QStringPrinting.h"
#include "SpeakerViewTesting.h"
#include "views/inspectors/SpeakerIdentityList.h"
#include "views/inspectors/SpeakerIdentityRow.h"
#include "views/widgets/PersonAssignmentMenu.h"
#include "views/widgets/PersonEditorSheet.h"
#include "views/widgets/PersonMergeSheet.h"
#include "workspace/PeopleController.h"
#include "workspace/StatusAlertsController.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Expected from both sheets, when creating a Person and when editing one, if name and organization
// together match an existing entry.
const QString duplicatePerson = QStringLiteral("A Person with that name and organization already exists.");

// The workspace comes from a base class, so it is built before the list member that takes its
// controllers and destroyed after it.
class SpeakerIdentityListTest : public testing::Test, public SpeakerViewTest {
protected:
    // Looks the row up on each call, so the index applies to the rows the list has at that moment.
    // It must be in range.
    SpeakerIdentityRow &row(qsizetype index) { return *list.rows().at(index); }

    QStringList canonicalNames() const
    {
        QStringList names;
        for (const SpeakerIdentityRow *row : list.rows())
            names.append(row->canonicalName());
        return names;
    }

    static void typeName(QLineEdit &field, const QString &text)
    {
        // Selecting first makes the typed text replace the old one. Real key events are sent, and
        // nothing is committed until Return or a loss of focus.
        field.selectAll();
        QTest::keyClicks(&field, text);
    }

    // Returns null when the list has no such sheet below it. Tests use that to prove a sheet is
    // gone, so a closed sheet must be deleted or detached, not just hidden.
    PersonEditorSheet *openSheet() const { return list.findChild<PersonEditorSheet *>(); }

    SpeakerIdentityList list{controllers().shownTranscript(), controllers().transcriptSession(),
                             controllers().peopleCatalog()};
};

TEST_F(SpeakerIdentityListTest, OneRowPerLabelLinkedRowsShowThePersonOthersTheirName)
{
    const Person ana = createPerson(QStringLiteral("Ana"), QStringLiteral("Acme"));
    // One transcript covers both forms of a row: the first speaker is linked to a Person, the
    // second has only a meeting name.
    showWith({{speaker2, QStringLiteral("Bo")}}, {{speaker1, ana.id}});

    ASSERT_EQ(canonicalNames(), (QStringList{speaker1, speaker2}));
    EXPECT_FALSE(row(0).displayNameField()->isVisibleTo(&row(0)));
    EXPECT_EQ(row(0).assignmentMenu()->label(), QStringLiteral("Ana — Acme"));
    EXPECT_EQ(row(0).assignmentMenu()->accessibleName(), QStringLiteral("Assigned Person: Ana — Acme"));
    EXPECT_EQ(row(0).moreActionsButton()->accessibleName(), QStringLiteral("More actions for Ana — Acme"));
    // A narrow inspector shortens the organization before the name.
    PersonAssignmentMenu &menu = *row(0).assignmentMenu();
    // Leaves room for about "Ana " beyond the smallest width, too little for "Ana — Acme", so the
    // text must be cut after the name.
    menu.resize(menu.minimumSizeHint().width() + menu.fontMetrics().horizontalAdvance(QStringLiteral("Ana ")), menu.height());
    EXPECT_TRUE(menu.text().startsWith(QStringLiteral("Ana"))) << menu.text().toStdString();
    EXPECT_TRUE(menu.text().endsWith(QStringLiteral("…"))) << menu.text().toStdString();
    EXPECT_EQ(row(0).meetingOnlyButton()->accessibleName(), QStringLiteral("Use a meeting-only label for Speaker 1"));

    QLineEdit &field = *row(1).displayNameField();
    EXPECT_TRUE(field.isVisibleTo(&row(1)));
    EXPECT_EQ(field.text(), QStringLiteral("Bo"));
    EXPECT_EQ(field.placeholderText(), speaker2);
    EXPECT_EQ(field.accessibleName(), QStringLiteral("Meeting-only label for Speaker 2"));
    EXPECT_EQ(row(1).personMenuButton()->accessibleName(), QStringLiteral("Use a reusable Person for Speaker 2"));
}

TEST_F(SpeakerIdentityListTest, ALinkThatLeadsNowhereShowsTheMeetingOnlyField)
{
    // A fresh UUID belongs to nobody in the catalog. The row must then fall back to the editable
    // field with the plain label, or the speaker could not be named.
    showWith({}, {{speaker1, QUuid::createUuid()}});

    EXPECT_TRUE(row(0).displayNameField()->isVisibleTo(&row(0)));
    EXPECT_EQ(row(0).displayNameField()->text(), speaker1);
}

// A list in a closed panel of its window is brought up to date when the panel opens, with the changes made to
// the transcript while it was closed.
TEST_F(SpeakerIdentityListTest, AListInAClosedPanelShowsTheLatestSpeakersWhenOpened)
{
    QWidget window;
    auto *panel = new QWidget(&window);
    auto *closedList = new SpeakerIdentityList(controllers().shownTranscript(), controllers().transcriptSession(),
                                               controllers().peopleCatalog(), panel);
    // The panel is hidden explicitly, because showing the window would otherwise show its children
    // too.
    panel->hide();
    window.show();
    showWith({{speaker2, QStringLiteral("Bo")}}, {});
    settle();

    panel->show();
    // Read straight after show(), without settle(), so the rows must be brought up to date while
    // the panel is being shown.
    ASSERT_EQ(closedList->rows().size(), 2);
    EXPECT_EQ(closedList->rows().at(1)->displayNameField()->text(), QStringLiteral("Bo"));
}

TEST(SpeakerIdentityListEmpty, ATranscriptWithoutSpeakerLabelsHasNoRows)
{
    // Needs a workspace of its own, since the one of the fixture starts with a body that has
    // speaker labels.
    SpeakerViewTest test(QStringLiteral("Just some notes without any heading."));
    SpeakerIdentityList list(test.controllers().shownTranscript(), test.controllers().transcriptSession(),
                             test.controllers().peopleCatalog());
    EXPECT_TRUE(list.rows().isEmpty());
}

TEST_F(SpeakerIdentityListTest, TheNameIsAppliedOnReturnNotWhileTyping)
{
    QLineEdit &field = *row(1).displayNameField();
    // The blanks around the name are deliberate: "  Carla " must be stored and shown as "Carla".
    typeName(field, QStringLiteral("  Carla "));
    EXPECT_FALSE(workspace.shown().speakerNames.contains(speaker2));

    QTest::keyClick(&field, Qt::Key_Return);
    // Shown as given while the headings are being rewritten.
    EXPECT_EQ(field.text(), QStringLiteral("Carla"));
    workspace.finishWrites();
    EXPECT_EQ(workspace.shown().speakerNames.value(speaker2), QStringLiteral("Carla"));
    EXPECT_EQ(controllers().statusAlerts().statusText(), QStringLiteral("Speaker names saved locally"));
    // The copy saved with the recording must carry the same rewritten headings as the transcript
    // on screen.
    EXPECT_EQ(workspace.savedRecordingTranscript()->body, workspace.shown().body);
    // The rename reaches the text itself, while speakerNames stays keyed by the original label.
    EXPECT_TRUE(workspace.shown().body.contains(QStringLiteral("[00:05] Carla\n")));
    EXPECT_EQ(field.text(), QStringLiteral("Carla"));

    settle();
    // The row outlives the rename.
    EXPECT_EQ(&field, row(1).displayNameField());
}

TEST_F(SpeakerIdentityListTest, TheNameIsAppliedWhenTheFieldLosesFocus)
{
    list.show();
    // Focus changes are delivered only in an active window, so without this wait the field might
    // never lose focus below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    QLineEdit &field = *row(1).displayNameField();
    field.setFocus();
    typeName(field, QStringLiteral("Carla"));
    EXPECT_FALSE(workspace.shown().speakerNames.contains(speaker2));

    // Moving the focus to the other row's field is what commits the name; no Return is pressed.
    row(0).displayNameField()->setFocus();
    workspace.finishWrites();
    EXPECT_EQ(workspace.shown().speakerNames.value(speaker2), QStringLiteral("Carla"));
}

TEST_F(SpeakerIdentityListTest, ANameTypedForOneTranscriptNeverRenamesTheSameLabelOfTheNextOne)
{
    QLineEdit &field = *row(1).displayNameField();
    typeName(field, QStringLiteral("Carla"));
    // The same body gives both transcripts the same speaker labels, so a name applied by label
    // alone would land in the wrong one.
    TranscriptDocument other = workspace.transcriptWithBody(SpeakerEditingWorkspace::defaultBody);
    other.recordingFolderPath = workspace.fixture.whisper.homePath(QStringLiteral("Meetings/Retro"));
    workspace.showFromArchive(other);

    // Leaving the field before the rows follow the new transcript.
    QTest::keyClick(&field, Qt::Key_Return);
    // Compares the whole document, so a changed name or heading would show up as well.
    EXPECT_EQ(workspace.shown(), other);
}

TEST_F(SpeakerIdentityListTest, EmptyingTheFieldGivesTheLabelBack)
{
    showWith({{speaker2, QStringLiteral("Bo")}}, {});
    QLineEdit &field = *row(1).displayNameField();
    // Three blanks count as empty once trimmed. The entry is then removed rather than stored as an
    // empty name, and the field returns to the label.
    typeName(field, QStringLiteral("   "));
    QTest::keyClick(&field, Qt::Key_Return);
    workspace.finishWrites();

    EXPECT_FALSE(workspace.shown().speakerNames.contains(speaker2));
    EXPECT_EQ(field.text(), speaker2);
}

struct RefusedName {
    QString typed;
    QString message;
};

void PrintTo(const RefusedName &refused, std::ostream *out)
{
    *out << "typed ";
    PrintTo(refused.typed, out);
}

// Only the parameter interface is added: TestWithParam would bring in a second testing::Test base
// beside the one the fixture already has.
class SpeakerIdentityListRefusal : public SpeakerIdentityListTest, public testing::WithParamInterface<RefusedName> {};

TEST_P(SpeakerIdentityListRefusal, ShowsTheMessageAndPutsTheNameInForceBack)
{
    showWith({{speaker2, QStringLiteral("Bo")}}, {});
    // Taken after the setup, so that equality at the end proves the refusal left the entire
    // transcript alone.
    const TranscriptDocument before = workspace.shown();
    QLineEdit &field = *row(1).displayNameField();
    typeName(field, GetParam().typed);
    QTest::keyClick(&field, Qt::Key_Return);

    EXPECT_EQ(controllers().statusAlerts().errorMessage(), GetParam().message);
    EXPECT_EQ(workspace.shown(), before);
    EXPECT_EQ(field.text(), QStringLiteral("Bo"));
}

// The first name has 61 characters, one more than the limit of 60. The second is the name under
// which the other row is already shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeakerIdentityListRefusal,
    testing::Values(RefusedName{QString(61, QLatin1Char('x')), QStringLiteral("A speaker name can have at most 60 characters.")},
                    RefusedName{speaker1, QStringLiteral("Another speaker is already shown as “Speaker 1”. Merge the two "
                                                         "speakers to combine them.")}));

TEST(SpeakerIdentityListLiteral, ARenameRewritesTheHeadingsOfTheLabelAsWrittenAndKeepsTheNameAsTyped)
{
    // The label is full of pattern characters. Read as a regular expression, "(1)" would be a
    // group matching a bare "1", and the two headings would be missed. "Bob 1" is a near miss that
    // must stay as it is.
    SpeakerViewTest test(QStringLiteral("[00:00] Bo.b (1)\nHi.\n\n[00:04] Bob 1\nHo.\n\n[00:09] Bo.b (1)\nHa."));
    SpeakerIdentityList list(test.controllers().shownTranscript(), test.controllers().transcriptSession(),
                             test.controllers().peopleCatalog());
    ASSERT_EQ(list.rows().at(0)->canonicalName(), QStringLiteral("Bo.b (1)"));
    QLineEdit &field = *list.rows().at(0)->displayNameField();
    field.selectAll();
    // The raw string types a single backslash. "\1" could be taken for a group reference in a
    // replacement, so it has to come out literally, as do "$2" and "&".
    QTest::keyClicks(&field, QStringLiteral(R"($2 \1 & Co)"));
    QTest::keyClick(&field, Qt::Key_Return);
    test.workspace.finishWrites();

    EXPECT_EQ(test.workspace.shown().body,
              QStringLiteral("[00:00] $2 \\1 & Co\nHi.\n\n[00:04] Bob 1\nHo.\n\n[00:09] $2 \\1 & Co\nHa."));
}

TEST_F(SpeakerIdentityListTest, PersonMenusListTheRankedSectionsAndCheckOnlyTheLinkedPerson)
{
    const Person ana = createPerson(QStringLiteral("Ana"), QStringLiteral("Acme"));
    createPerson(QStringLiteral("Ana"), QStringLiteral("Globex"));
    createPerson(QStringLiteral("Ben"), QStringLiteral("Acme"));
    createPerson(QStringLiteral("Cy"));
    // The link to Ana of Acme is the one tie this test makes between the transcript and an
    // organization, and Acme's people then lead the menus.
    showWith({}, {{speaker1, ana.id}});

    // Only the linked Ana is checked, not her namesake at Globex. Cy comes before that namesake,
    // so the order within a section is not by name alone.
    EXPECT_EQ(menuEntries(*row(0).assignmentMenu()->menu()),
              (QStringList{QStringLiteral("[Same organization as this meeting]"), QStringLiteral("✓ Ana — Acme"),
                           QStringLiteral("Ben — Acme"), QStringLiteral("[Other People]"), QStringLiteral("Cy"),
                           QStringLiteral("Ana — Globex"), QStringLiteral("---"), QStringLiteral("New Person…")}));
    // An unlinked row gets the same sections in the same order, with nothing checked.
    EXPECT_EQ(menuEntries(*row(1).personMenuButton()->menu()),
              (QStringList{QStringLiteral("[Same organization as this meeting]"), QStringLiteral("Ana — Acme"),
                           QStringLiteral("Ben — Acme"), QStringLiteral("[Other People]"), QStringLiteral("Cy"),
                           QStringLiteral("Ana — Globex"), QStringLiteral("---"), QStringLiteral("New Person…")}));
}

TEST_F(SpeakerIdentityListTest, ASingleUntitledSectionIsHeadedPeopleAndNoPeopleLeavesOnlyNewPerson)
{
    // Without people there is no heading either, but the separator before the last entry stays.
    EXPECT_EQ(menuEntries(*row(0).personMenuButton()->menu()), (QStringList{QStringLiteral("---"), QStringLiteral("New Person…")}));

    createPerson(QStringLiteral("Cy"));
    // The menu has to include Cy without a settle() in between. With nobody set apart by
    // organization, the single section is headed "People".
    EXPECT_EQ(menuEntries(*row(0).personMenuButton()->menu()),
              (QStringList{QStringLiteral("[People]"), QStringLiteral("Cy"), QStringLiteral("---"), QStringLiteral("New Person…")}));
}

TEST_F(SpeakerIdentityListTest, PickingAPersonLinksTheSpeakerAndTheMeetingOnlyButtonKeepsTheShownName)
{
    const Person ana = createPerson(QStringLiteral("Ana"));
    const Person ben = createPerson(QStringLiteral("Ben"));
    pickMenuItem(*row(0).personMenuButton()->menu(), QStringLiteral("Ana"));
    // The link is on the shown transcript at once, before any write is finished; the row follows
    // after settle().
    EXPECT_EQ(workspace.shown().speakerPersonIDs.value(speaker1), ana.id);
    settle();
    EXPECT_EQ(row(0).assignmentMenu()->label(), QStringLiteral("Ana"));

    // A linked row offers people through its assignment menu instead of the button used above.
    // Picking again replaces the link.
    pickMenuItem(*row(0).assignmentMenu()->menu(), QStringLiteral("Ben"));
    EXPECT_EQ(workspace.shown().speakerPersonIDs.value(speaker1), ben.id);
    workspace.finishWrites();
    EXPECT_EQ(controllers().statusAlerts().statusText(), QStringLiteral("Person assigned locally"));
    settle();

    row(0).meetingOnlyButton()->click();
    workspace.finishWrites();
    settle();
    EXPECT_FALSE(workspace.shown().speakerPersonIDs.contains(speaker1));
    EXPECT_TRUE(row(0).displayNameField()->isVisibleTo(&row(0)));
    // Dropping the link keeps the name readers saw: the field holds "Ben", not the label "Speaker
    // 1".
    EXPECT_EQ(row(0).displayNameField()->text(), QStringLiteral("Ben"));
}

TEST_F(SpeakerIdentityListTest, NewPersonStartsWithTheShownNameAndStaysOpenUntilTheStoreTakesIt)
{
    // This Bo has no organization, so accepting the suggested name unchanged collides with him.
    createPerson(QStringLiteral("Bo"));
    showWith({{speaker2, QStringLiteral("Bo")}}, {});
    pickMenuItem(*row(1).personMenuButton()->menu(), QStringLiteral("New Person…"));
    PersonEditorSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("New Person"));
    EXPECT_EQ(sheet->actionButton()->text(), QStringLiteral("Create and Assign"));
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Bo"));
    EXPECT_EQ(sheet->organizationField()->text(), QString());

    sheet->actionButton()->click();
    EXPECT_EQ(controllers().statusAlerts().errorMessage(), duplicatePerson);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(workspace.shown().speakerPersonIDs.contains(speaker2));

    // The refused sheet is still open with its name, so adding an organization is enough: Bo of
    // Acme differs from Bo without one.
    QTest::keyClicks(sheet->organizationField(), QStringLiteral("Acme"));
    sheet->actionButton()->click();
    settle();
    EXPECT_EQ(openSheet(), nullptr);
    EXPECT_EQ(peopleNames(), (QStringList{QStringLiteral("Bo"), QStringLiteral("Bo")}));
    ASSERT_TRUE(controllers().peopleCatalog().personAssigned(speaker2));
    EXPECT_EQ(controllers().peopleCatalog().personAssigned(speaker2)->organization, QStringLiteral("Acme"));
    EXPECT_EQ(row(1).assignmentMenu()->label(), QStringLiteral("Bo — Acme"));
}

TEST_F(SpeakerIdentityListTest, NewPersonOfALinkedRowStartsWithThePersonsNameAndCancelChangesNothing)
{
    const Person ana = createPerson(QStringLiteral("Ana"), QStringLiteral("Acme"));
    showWith({}, {{speaker1, ana.id}});
    const TranscriptDocument before = workspace.shown();
    pickMenuItem(*row(0).assignmentMenu()->menu(), QStringLiteral("New Person…"));
    PersonEditorSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Ana"));
    // Only the name is carried over from the linked Person; her organization Acme is not.
    EXPECT_EQ(sheet->organizationField()->text(), QString());

    QTest::keyClick(sheet, Qt::Key_Escape);
    settle();
    EXPECT_EQ(openSheet(), nullptr);
    EXPECT_EQ(peopleNames(), QStringList{QStringLiteral("Ana")});
    EXPECT_EQ(workspace.shown(), before);
}

TEST_F(SpeakerIdentityListTest, ADamagedCatalogRefusesTheNewPersonWithItsOwnText)
{
    // The damage does not keep the sheet from opening. The refusal comes when the new Person is to
    // be stored.
    damageCatalog();
    pickMenuItem(*row(0).personMenuButton()->menu(), QStringLiteral("New Person…"));
    PersonEditorSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->actionButton()->click();

    EXPECT_EQ(controllers().statusAlerts().errorMessage(),
              QStringLiteral("The local People catalog is damaged. Transcript assignments were kept, but People cannot "
                             "be changed until the catalog is repaired."));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(workspace.shown().speakerPersonIDs.contains(speaker1));
}

TEST_F(SpeakerIdentityListTest, EditPersonEverywhereSavesThroughTheViewModelAndStaysOpenWhenRefused)
{
    const Person ana = createPerson(QStringLiteral("Ana"), QStringLiteral("Acme"));
    // Ann has no organization, so renaming Ana to Ann and clearing "Acme" produces an exact
    // duplicate.
    createPerson(QStringLiteral("Ann"));
    showWith({}, {{speaker1, ana.id}});
    pickMenuItem(*row(0).moreActionsButton()->menu(), QStringLiteral("Edit Person Everywhere…"));
    PersonEditorSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Edit Person Everywhere"));
    EXPECT_EQ(sheet->actionButton()->text(), QStringLiteral("Save Everywhere"));
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Ana"));
    EXPECT_EQ(sheet->organizationField()->text(), QStringLiteral("Acme"));

    sheet->nameField()->selectAll();
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Ann"));
    sheet->organizationField()->selectAll();
    QTest::keyClick(sheet->organizationField(), Qt::Key_Delete);
    sheet->actionButton()->click();
    EXPECT_EQ(controllers().statusAlerts().errorMessage(), duplicatePerson);
    EXPECT_TRUE(sheet->isVisible());

    // The field was emptied before the refusal, so typing yields just "Initech". The name is still
    // "Ann" from the first attempt.
    QTest::keyClicks(sheet->organizationField(), QStringLiteral("Initech"));
    sheet->actionButton()->click();
    settle();
    EXPECT_EQ(openSheet(), nullptr);
    EXPECT_EQ(controllers().statusAlerts().statusText(), QStringLiteral("Person updated everywhere"));
    // The row keeps its link through the edit and shows the new name and organization.
    EXPECT_EQ(row(0).assignmentMenu()->label(), QStringLiteral("Ann — Initech"));
}

// A merge needs another person: with the linked person alone in the catalog there is nothing to merge with.
TEST_F(SpeakerIdentityListTest, MergeIsOfferedOnlyWithAnotherPersonAndOpensTheMergeSheetForTheLinkedPerson)
{
    const Person ana = createPerson(QStringLiteral("Ana"));
    showWith({}, {{speaker1, ana.id}});
    QMenu &more = *row(0).moreActionsButton()->menu();
    const auto mergeItem = [&] {
        // Emits the signal a menu sends before opening, so entries refreshed at that point are
        // current without a popup on screen. The entry is looked up anew on each call, because an
        // earlier pointer may not outlive a refill.
        emit more.aboutToShow();
        const QList<QAction *> items = more.actions();
        const auto found = std::ranges::find(items, QStringLiteral("Merge with Another Person…"), &QAction::text);
        return found == items.end() ? nullptr : *found;
    };
    ASSERT_NE(mergeItem(), nullptr);
    // With nobody to merge with, the entry stays in the menu but is disabled.
    EXPECT_FALSE(mergeItem()->isEnabled());

    createPerson(QStringLiteral("Bob"));
    settle();
    ASSERT_TRUE(mergeItem()->isEnabled());
    mergeItem()->trigger();
    const PersonMergeSheet *sheet = list.findChild<PersonMergeSheet *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // The prompt takes index 0, which puts Bob at index 1. A count of two also shows that Ana is
    // not offered as a partner for herself.
    EXPECT_EQ(sheet->candidatePicker()->count(), 2) << "the prompt and Bob";
    EXPECT_EQ(sheet->candidatePicker()->itemText(1), QStringLiteral("Bob"));
}

} // namespace
