/*
 * Checks the transcript details inspector: its list of speaker labels, its warning about links to
 * unknown people, and the folding section that merges one label into another. The inspector is
 * built over the workspace prepared by the base class, so an edit made through a widget can be
 * read back from the shown transcript. Helpers pick labels the way a user does, press the merge
 * button and answer the message box it opens. After an answer, the event loop has to settle, and
 * for a confirmed merge the writes have to finish first, before results are compared.
 */
#include "QStringPrinting.h"
#include "SpeakerViewTesting.h"
#include "views/inspectors/SpeakerIdentityList.h"
#include "views/inspectors/SpeakerMergeControls.h"
#include "views/inspectors/TranscriptDetailsView.h"
#include "workspace/PeopleController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class TranscriptDetailsViewTest : public testing::Test, public SpeakerViewTest {
protected:
    // The body decides which labels exist. The default one gives two names, with Speaker 1 on two
    // blocks and Speaker 2 on one, and the merge tests rely on those counts.
    explicit TranscriptDetailsViewTest(const QString &body = SpeakerEditingWorkspace::defaultBody)
        : SpeakerViewTest(body)
    {
    }

    SpeakerMergeControls &merge() { return *inspector.mergeControls(); }

    static QStringList entries(const QComboBox &picker)
    {
        QStringList texts;
        for (int index = 0; index < picker.count(); ++index)
            texts.append(picker.itemText(index));
        return texts;
    }

    // Setting the index from code does not emit activated, which Qt keeps for a user's own choice,
    // so the signal is emitted by hand after the index changes.
    static void choose(QComboBox &picker, const QString &text)
    {
        const int index = picker.findText(text);
        // A failure here leaves only this helper, not the test that called it. It still keeps an
        // index of -1 from being set and announced.
        ASSERT_GE(index, 0) << text.toStdString();
        picker.setCurrentIndex(index);
        emit picker.activated(index);
    }

    // The click has to return while the box is still open, or the box could not be handed back.
    // The reference is good only until the box is answered and the event loop settles; after that
    // confirmation() is null.
    QMessageBox &pressMergeAll()
    {
        merge().mergeButton()->click();
        return *merge().confirmation();
    }

    // The text must match exactly. The function returns straight after the click, as the press
    // closes the box it was searching.
    static void pressAlertButton(QMessageBox &alert, const QString &text)
    {
        for (QAbstractButton *button : alert.buttons()) {
            if (button->text() == text) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }

    // Members are built after the base classes, so the controllers and the workspace already exist
    // here, and the inspector is destroyed before them.
    TranscriptDetailsView inspector{controllers().shownTranscript(), controllers().transcriptSession(),
                                    controllers().peopleCatalog(), workspace.undoStack};
};

TEST_F(TranscriptDetailsViewTest, ShowsTheSpeakersAndAFoldedMergeSectionForTwoOrMoreNames)
{
    // The inspector itself is never shown, so isVisible() would be false for every child.
    // isVisibleTo() tells whether the child would appear if the inspector did.
    EXPECT_TRUE(inspector.identityList()->isVisibleTo(&inspector));
    EXPECT_EQ(inspector.identityList()->rows().size(), 2);
    EXPECT_FALSE(inspector.warningText()->isVisibleTo(&inspector));
    EXPECT_TRUE(inspector.mergeDisclosure()->isVisibleTo(&inspector));
    EXPECT_EQ(inspector.mergeDisclosure()->text(), QStringLiteral("Merge Speakers"));
    EXPECT_FALSE(merge().isVisibleTo(&inspector));

    inspector.mergeDisclosure()->click();
    EXPECT_TRUE(merge().isVisibleTo(&inspector));
    inspector.collapseMergeSection();
    EXPECT_FALSE(merge().isVisibleTo(&inspector));
}

class OneSpeakerDetails : public TranscriptDetailsViewTest {
protected:
    // Two blocks carry the same name, so one row in the list shows that names are counted, not
    // blocks.
    OneSpeakerDetails()
        : TranscriptDetailsViewTest(QStringLiteral("[00:00] Speaker 1\nHello.\n\n[00:03] Speaker 1\nAgain."))
    {
    }
};

TEST_F(OneSpeakerDetails, OneSpeakerNameGetsNoMergeSection)
{
    EXPECT_EQ(inspector.identityList()->rows().size(), 1);
    EXPECT_FALSE(inspector.mergeDisclosure()->isVisibleTo(&inspector));
}

TEST_F(TranscriptDetailsViewTest, LinksThatLeadNowhereAreWarnedAboutOneLineEach)
{
    // Freshly made ids belong to no person in the catalog, so each of the two links produces a
    // warning.
    showWith({}, {{speaker1, QUuid::createUuid()}, {speaker2, QUuid::createUuid()}});
    const QStringList warnings = controllers().peopleCatalog().personReferenceWarnings();
    ASSERT_EQ(warnings.size(), 2);

    EXPECT_TRUE(inspector.warningText()->isVisibleTo(&inspector));
    EXPECT_EQ(inspector.warningText()->text(), warnings.join(QLatin1Char('\n')));
    EXPECT_EQ(inspector.warningText()->accessibleName(), QStringLiteral("Person assignment error"));
}

TEST_F(TranscriptDetailsViewTest, TheKeepPickerLeavesOutTheLabelToRemoveAndMergeAllNeedsTwoDifferentLabels)
{
    EXPECT_EQ(entries(*merge().sourcePicker()), (QStringList{QStringLiteral("Choose speaker"), speaker1, speaker2}));
    EXPECT_FALSE(merge().mergeButton()->isEnabled());

    // The target is chosen first, so picking the same label as the source has to take a current
    // choice out of the target's list.
    choose(*merge().targetPicker(), speaker1);
    choose(*merge().sourcePicker(), speaker1);
    EXPECT_EQ(entries(*merge().targetPicker()), (QStringList{QStringLiteral("Choose speaker"), speaker2}));
    // Losing its chosen entry leaves the picker with no current entry, -1, which differs from
    // index 0, the placeholder.
    EXPECT_EQ(merge().targetPicker()->currentIndex(), -1);
    EXPECT_FALSE(merge().mergeButton()->isEnabled());

    choose(*merge().targetPicker(), speaker2);
    EXPECT_TRUE(merge().mergeButton()->isEnabled());
    // The source now takes the label that was to be kept. The target loses its choice again and a
    // button that was enabled goes back to disabled.
    choose(*merge().sourcePicker(), speaker2);
    EXPECT_EQ(entries(*merge().targetPicker()), (QStringList{QStringLiteral("Choose speaker"), speaker1}));
    EXPECT_FALSE(merge().mergeButton()->isEnabled());
}

TEST_F(TranscriptDetailsViewTest, MergeAllConfirmsWithTheBlockCountAndCancellingKeepsTheChoice)
{
    const TranscriptDocument before = workspace.shown();
    choose(*merge().sourcePicker(), speaker1);
    choose(*merge().targetPicker(), speaker2);
    QMessageBox &alert = pressMergeAll();
    EXPECT_EQ(alert.text(), QStringLiteral("Merge speaker labels?"));
    EXPECT_EQ(alert.informativeText(),
              QStringLiteral("Replace 2 blocks labeled Speaker 1 with Speaker 2? Timestamps and text will not change."));

    pressAlertButton(alert, QStringLiteral("Cancel"));
    settle();
    EXPECT_EQ(merge().confirmation(), nullptr);
    EXPECT_EQ(workspace.shown(), before);
    EXPECT_EQ(merge().sourcePicker()->currentText(), speaker1);
    EXPECT_EQ(merge().targetPicker()->currentText(), speaker2);

    choose(*merge().sourcePicker(), speaker2);
    choose(*merge().targetPicker(), speaker1);
    // A single block takes the singular wording, the other branch of the sentence checked above.
    EXPECT_EQ(pressMergeAll().informativeText(),
              QStringLiteral("Replace 1 block labeled Speaker 2 with Speaker 1? Timestamps and text will not change."));
}

TEST_F(TranscriptDetailsViewTest, AConfirmedMergeRelabelsEmptiesTheChoiceAndCanBeUndone)
{
    const TranscriptDocument before = workspace.shown();
    choose(*merge().sourcePicker(), speaker1);
    choose(*merge().targetPicker(), speaker2);
    pressAlertButton(pressMergeAll(), QStringLiteral("Merge All"));
    workspace.finishWrites();
    settle();

    EXPECT_EQ(controllers().statusAlerts().statusText(), QStringLiteral("Speakers merged"));
    EXPECT_EQ(controllers().transcriptSession().visibleSpeakerNames(), QStringList{speaker2});
    EXPECT_EQ(merge().sourcePicker()->currentText(), QStringLiteral("Choose speaker"));
    EXPECT_EQ(merge().targetPicker()->currentText(), QStringLiteral("Choose speaker"));
    // Only one name is left, so there is nothing more to merge. The undo button is therefore asked
    // about relative to the merge controls, whatever the state of the section around them.
    EXPECT_FALSE(inspector.mergeDisclosure()->isVisibleTo(&inspector));
    ASSERT_TRUE(merge().undoButton()->isVisibleTo(&merge()));
    EXPECT_EQ(merge().undoButton()->toolTip(), QStringLiteral("Undo the last speaker edit (Ctrl+Z)"));

    merge().undoButton()->click();
    EXPECT_EQ(workspace.shown().body, before.body);
    EXPECT_FALSE(merge().undoButton()->isVisibleTo(&merge()));
}

TEST_F(TranscriptDetailsViewTest, ALinkedLabelIsCountedByTheLabelInTheBody)
{
    // The link gives Speaker 1 a person's name, yet the question must still use the label written
    // in the body and find both of its blocks.
    const Person ana = createPerson(QStringLiteral("Ana"));
    showWith({}, {{speaker1, ana.id}});
    choose(*merge().sourcePicker(), speaker1);
    choose(*merge().targetPicker(), speaker2);
    EXPECT_EQ(pressMergeAll().informativeText(),
              QStringLiteral("Replace 2 blocks labeled Speaker 1 with Speaker 2? Timestamps and text will not change."));
}

TEST_F(TranscriptDetailsViewTest, ClearingTheMergeChoiceEmptiesBothPickers)
{
    choose(*merge().sourcePicker(), speaker1);
    choose(*merge().targetPicker(), speaker2);
    inspector.clearMergeChoice();
    EXPECT_EQ(merge().sourcePicker()->currentIndex(), 0);
    EXPECT_EQ(merge().targetPicker()->currentIndex(), 0);
    EXPECT_FALSE(merge().mergeButton()->isEnabled());
}

} // namespace
