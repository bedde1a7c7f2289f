/*
 * Drives two sheets through their own widgets, as a user would, and checks what they hand over or
 * change. The editor sheet is given no catalog, so its tests read a signal spy for the name and
 * organization it emits. The merge sheet works on a real people catalog filled by its fixture, so
 * its tests read the picker entries, the confirmation box and the names left afterwards. Both
 * fixtures depend on the order of their members: a sheet is built from the ones declared before
 * it.
 */
#include "QStringPrinting.h"
#include "SpeakerViewTesting.h"
#include "views/widgets/PersonEditorSheet.h"
#include "views/widgets/PersonMergeSheet.h"
#include "workspace/PeopleController.h"
#include "workspace/StatusAlertsController.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Handed = std::pair<QString, std::optional<QString>>;

// Keep the order of the members. The sheet is built on the window and the spy on the sheet, and
// destruction runs the other way, so the sheet is gone before the window could delete it as a
// child.
class PersonEditorSheetTest : public testing::Test {
protected:
    std::vector<Handed> handed() const
    {
        std::vector<Handed> values;
        // Argument 0 is the name and argument 1 the organization. The latter is unpacked as the
        // whole optional, so an absent organization stays distinct from an empty string.
        for (const QList<QVariant> &call : saves)
            values.emplace_back(call.at(0).toString(), call.at(1).value<std::optional<QString>>());
        return values;
    }

    void retype(QLineEdit *field, const QString &text)
    {
        // With everything selected a single Delete clears the field, whatever it held; otherwise
        // the keys would be added to the old text. An empty text just leaves the field blank.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    QWidget window;
    PersonEditorSheet sheet{{QStringLiteral("New Person"), QStringLiteral("Explained."), QStringLiteral("Create and Assign")},
                            QStringLiteral("Speaker 1"), QString(), &window};
    QSignalSpy saves{&sheet, &PersonEditorSheet::saveRequested};
};

TEST_F(PersonEditorSheetTest, ABlankNameDisablesTheActionAndItsReturn)
{
    for (const QString &blank : {QString(), QStringLiteral("   "), QStringLiteral(" \t ")}) {
        retype(sheet.nameField(), blank);
        EXPECT_FALSE(sheet.actionButton()->isEnabled());
        // Return is pressed although the button is off, since the key could otherwise be a second
        // way to save. The one check after the loop covers all three blanks.
        QTest::keyClick(sheet.nameField(), Qt::Key_Return);
    }
    EXPECT_TRUE(saves.isEmpty());
}

TEST_F(PersonEditorSheetTest, ReturnHandsOverTrimmedValuesAndLeavesTheSheetOpen)
{
    window.show();
    sheet.open();
    retype(sheet.nameField(), QStringLiteral("  Ana  "));
    retype(sheet.organizationField(), QStringLiteral("   "));
    QTest::keyClick(sheet.nameField(), Qt::Key_Return);
    retype(sheet.organizationField(), QStringLiteral(" Acme "));
    sheet.actionButton()->click();

    // The first pair comes from Return and the second from the button. An organization of spaces
    // alone arrives as no value, and the name typed once serves both, which it could not if saving
    // cleared or closed the sheet.
    EXPECT_EQ(handed(), (std::vector<Handed>{{QStringLiteral("Ana"), std::nullopt},
                                             {QStringLiteral("Ana"), QStringLiteral("Acme")}}));
    EXPECT_TRUE(sheet.isVisible());
}

TEST_F(PersonEditorSheetTest, OpensWithTheNameSelectedInTheFocusedFieldAndEscapeClosesWithoutSaving)
{
    window.show();
    sheet.open();
    // Only an active window has a focused widget, so the selection and focus checks below need
    // this first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.nameField()->selectedText() == QStringLiteral("Speaker 1"); }));
    EXPECT_TRUE(sheet.nameField()->hasFocus());
    QTest::keyClick(sheet.nameField(), Qt::Key_Tab);
    EXPECT_TRUE(sheet.organizationField()->hasFocus());

    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(saves.isEmpty());
}

// The three people are created by the member initialisers, ahead of the sheet, so it finds them in
// the catalog when it is built. Ana is the one it is opened for.
class PersonMergeSheetTest : public testing::Test, public SpeakerViewTest {
protected:
    QStringList entries(const QComboBox &picker) const
    {
        QStringList texts;
        for (int index = 0; index < picker.count(); ++index)
            texts.append(picker.itemText(index));
        return texts;
    }

    // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted by
    // hand. A missing entry fails the test but returns from this helper alone; the test body goes
    // on.
    static void choose(QComboBox &picker, const QString &text)
    {
        const int index = picker.findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        picker.setCurrentIndex(index);
        emit picker.activated(index);
    }

    Person ana = createPerson(QStringLiteral("Ana"), QStringLiteral("Acme"));
    Person ben = createPerson(QStringLiteral("Ben"));
    Person cy = createPerson(QStringLiteral("Cy"), QStringLiteral("Acme"));
    QWidget window;
    PersonMergeSheet sheet{controllers().peopleCatalog(), ana, &window};
};

TEST_F(PersonMergeSheetTest, CandidatesAreTheOtherActivePeopleAndTheKeepChoiceAppearsOnceOneIsChosen)
{
    // Ana is left out because the sheet was opened for her. A label has the organization after the
    // dash only when there is one, so Ben stands alone.
    EXPECT_EQ(entries(*sheet.candidatePicker()),
              (QStringList{QStringLiteral("Choose another Person"), QStringLiteral("Ben"), QStringLiteral("Cy — Acme")}));
    EXPECT_FALSE(sheet.reviewButton()->isEnabled());
    // The sheet is never shown in this test, so isVisible would be false throughout. isVisibleTo
    // tells whether the picker would appear if the sheet did.
    EXPECT_FALSE(sheet.survivorPicker()->isVisibleTo(&sheet));

    choose(*sheet.candidatePicker(), QStringLiteral("Cy — Acme"));
    EXPECT_TRUE(sheet.reviewButton()->isEnabled());
    EXPECT_TRUE(sheet.survivorPicker()->isVisibleTo(&sheet));
    EXPECT_EQ(entries(*sheet.survivorPicker()), (QStringList{QStringLiteral("Ana — Acme"), QStringLiteral("Cy — Acme")}));
    EXPECT_EQ(sheet.survivorPicker()->currentText(), QStringLiteral("Ana — Acme"));
    EXPECT_EQ(sheet.summary()->text(),
              QStringLiteral("Keep Ana — Acme. Every assignment to Cy — Acme will resolve to this identity."));

    choose(*sheet.survivorPicker(), QStringLiteral("Cy — Acme"));
    EXPECT_EQ(sheet.summary()->text(),
              QStringLiteral("Keep Cy — Acme. Every assignment to Ana — Acme will resolve to this identity."));

    // Keeping one candidate does not carry over to the next.
    choose(*sheet.candidatePicker(), QStringLiteral("Ben"));
    EXPECT_EQ(sheet.survivorPicker()->currentText(), QStringLiteral("Ana — Acme"));

    choose(*sheet.candidatePicker(), QStringLiteral("Choose another Person"));
    EXPECT_FALSE(sheet.reviewButton()->isEnabled());
    EXPECT_FALSE(sheet.summary()->isVisibleTo(&sheet));
}

// The candidates change in place as the catalog changes while the sheet is open: the one chosen stays chosen, under
// its new label.
TEST_F(PersonMergeSheetTest, TheCandidatesFollowTheCatalogAndTheChoiceStays)
{
    choose(*sheet.candidatePicker(), QStringLiteral("Cy — Acme"));
    createPerson(QStringLiteral("Abe"));
    ASSERT_TRUE(controllers().peopleCatalog().updatePerson(ben.id, QStringLiteral("Zed"), std::nullopt));
    ASSERT_TRUE(controllers().peopleCatalog().updatePerson(cy.id, QStringLiteral("Cyd"), QStringLiteral("Acme")));
    ASSERT_TRUE(controllers().peopleCatalog().updatePerson(ana.id, QStringLiteral("Anna"), QStringLiteral("Acme")));

    // Zed stands before Cyd, so the order is not by name alone, and Abe, created last, is not
    // simply added at the end.
    EXPECT_EQ(entries(*sheet.candidatePicker()),
              (QStringList{QStringLiteral("Choose another Person"), QStringLiteral("Abe"), QStringLiteral("Zed"),
                           QStringLiteral("Cyd — Acme")}));
    EXPECT_EQ(sheet.candidatePicker()->currentText(), QStringLiteral("Cyd — Acme"));
    EXPECT_TRUE(sheet.reviewButton()->isEnabled());
    // Only the candidate's label follows the catalog. The person the sheet was opened for keeps
    // the label from its opening, although the catalog now has her as Anna.
    EXPECT_EQ(entries(*sheet.survivorPicker()), (QStringList{QStringLiteral("Ana — Acme"), QStringLiteral("Cyd — Acme")}));
}

TEST_F(PersonMergeSheetTest, TheConfirmationNamesBothAndMergesKeepingTheChosenPerson)
{
    window.show();
    sheet.open();
    choose(*sheet.candidatePicker(), QStringLiteral("Cy — Acme"));
    choose(*sheet.survivorPicker(), QStringLiteral("Cy — Acme"));
    sheet.reviewButton()->click();

    QMessageBox *alert = sheet.confirmation();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Merge these People across the archive?"));
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("All assignments to Ana — Acme will move to Cy — Acme. Ana — Acme will no longer appear "
                             "as a separate selectable Person."));
    // The button is looked for by its text, which has the kept person's name without the
    // organization.
    QStringList buttons;
    for (const QAbstractButton *button : alert->buttons())
        buttons.append(button->text());
    EXPECT_TRUE(buttons.contains(QStringLiteral("Merge and Keep Cy")));

    alert->button(QMessageBox::Cancel)->click();
    settle();
    EXPECT_EQ(sheet.confirmation(), nullptr);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(peopleNames().size(), 3);

    // The first box is gone by now, so its pointer must not be used again; the buttons are asked
    // of the new one.
    sheet.reviewButton()->click();
    for (QAbstractButton *button : sheet.confirmation()->buttons()) {
        if (button->text() == QStringLiteral("Merge and Keep Cy"))
            button->click();
    }
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(controllers().statusAlerts().statusText(), QStringLiteral("People merged across the archive"));
    EXPECT_EQ(peopleNames(), (QStringList{QStringLiteral("Ben"), QStringLiteral("Cy")}));
}

TEST_F(PersonMergeSheetTest, ACandidateMergedAwayMeanwhileCanNoLongerBeConfirmed)
{
    window.show();
    sheet.open();
    choose(*sheet.candidatePicker(), QStringLiteral("Ben"));
    sheet.reviewButton()->click();
    ASSERT_NE(sheet.confirmation(), nullptr);

    // Ben is merged into Cy while the box that offers to merge him into Ana is still open.
    controllers().peopleCatalog().mergePeople(ben.id, cy.id, cy.id);
    ASSERT_EQ(controllers().statusAlerts().errorMessage(), std::nullopt);
    EXPECT_FALSE(sheet.reviewButton()->isEnabled());
    EXPECT_FALSE(sheet.survivorPicker()->isVisibleTo(&sheet));

    // The survivor was never changed, so the box offers to keep Ana. Pressing it must leave the
    // people as the other merge left them, and the sheet open.
    for (QAbstractButton *button : sheet.confirmation()->buttons()) {
        if (button->text() == QStringLiteral("Merge and Keep Ana"))
            button->click();
    }
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(peopleNames(), (QStringList{QStringLiteral("Ana"), QStringLiteral("Cy")}));
}

} // namespace
