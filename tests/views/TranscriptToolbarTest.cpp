// The command strip above the detail area over a view model with real meeting folders and the whisper
// stand-in: which controls show in each state, what they call, the confirmation before a retranscription,
// the language and share menus, and the model download sheet over a download server of the test's own.

#include "EventLoopWaiting.h"
#include "FakePlatformPort.h"
#include "LocalHttpServer.h"
#include "ModelDownloadTargets.h"
#include "RecordingImporting.h"
#include "TranscriptionWorkspaceTest.h"
#include "views/transcript/TranscriptToolbar.h"
#include "views/widgets/CollapsibleTextButton.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/ModelInstallSheet.h"
#include "views/widgets/SymbolIcons.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/BackgroundWork.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptionController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Asking the workspace for a controller is what brings it into being, so the fixture below also
// calls this and drops the result, merely to have these controllers made.
TranscriptToolbar::Controllers toolbarControllers(WorkspaceControllersOnDemand &workspace)
{
    return TranscriptToolbar::Controllers{
        .navigation = workspace.navigation(),
        .recordings = workspace.recordings(),
        .recordingOpening = workspace.recordingOpening(),
        .sharing = workspace.sharing(),
        .shownTranscript = workspace.shownTranscript(),
        .transcription = workspace.transcription(),
        .autoTranscriptionQueue = workspace.autoTranscriptionQueue(),
    };
}

// The toolbar's controllers with the import that brings the test's meetings in, and the archive search whose
// saved transcripts the test follows.
class TranscriptToolbarTest : public TranscriptionWorkspaceTest {
protected:
    // Passes an empty function for the extra controllers, which the other constructor checks
    // before calling it.
    explicit TranscriptToolbarTest(bool withModel = true)
        : TranscriptToolbarTest(nullptr, withModel)
    {
    }
    // With the controllers of what else the test drives.
    TranscriptToolbarTest(ViewControllers alsoDriven, bool withModel)
        : TranscriptionWorkspaceTest(
              [alsoDriven](WorkspaceControllersOnDemand &workspace) {
                  // These have to exist before a test touches them. The extra function is captured
                  // by copy, so it stays valid even if the workspace runs this lambda after the
                  // constructor has returned.
                  toolbarControllers(workspace);
                  workspace.recordingImport();
                  workspace.archiveSearch();
                  if (alsoDriven)
                      alsoDriven(workspace);
              },
              withModel)
    {
    }

    // The bar catches up with its controllers through the event loop. Tests call this between an
    // action and reading the bar; without it they could see the state before the action.
    static void refreshed() { QCoreApplication::processEvents(); }

    // Separate from the constructor, so a test can open a recording either before or after the bar
    // exists. At a width of 1000 the bar has room for its buttons' titles. A failed wait ends only
    // this helper, not the test.
    void showToolbar()
    {
        toolbar = std::make_unique<TranscriptToolbar>(toolbarControllers(*workspace));
        toolbar->resize(1000, 60);
        toolbar->show();
        toolbar->activateWindow();
        // Keyboard focus and window shortcuts work only in an active window, and several tests
        // send keys to the bar.
        ASSERT_TRUE(QTest::qWaitForWindowActive(toolbar.get()));
        refreshed();
    }

    // The texts of the bar's visible push buttons, leading to trailing; a dialog's own buttons are not the bar's.
    QStringList visibleButtons() const
    {
        QStringList texts;
        for (QPushButton *button : toolbar->findChildren<QPushButton *>()) {
            // The search goes down into dialogs that are children of the bar, so the window is
            // compared as well.
            if (button->isVisible() && button->window() == toolbar.get())
                texts.append(button->text());
        }
        return texts;
    }

    // Finds a button by its full text even when it is hidden or its title is collapsed. A missing
    // button is reported and null is returned, so a caller that goes on to use it would crash.
    QPushButton *button(const QString &text) const
    {
        for (QPushButton *candidate : toolbar->findChildren<QPushButton *>()) {
            if (candidate->text() == text)
                return candidate;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    // The index follows the order in which the bar's tool buttons are found: the language menu
    // first, then the share menu. Another tool button placed ahead of them would shift both.
    QToolButton *menuButton(int index) const { return toolbar->findChildren<QToolButton *>().at(index); }
    QToolButton *languageMenu() const { return menuButton(0); }
    QToolButton *shareMenu() const { return menuButton(1); }

    // Separators appear as a dash, so one comparison covers the items, their order and their
    // grouping.
    static QStringList actionTexts(const QToolButton *menuButton)
    {
        QStringList texts;
        for (const QAction *action : menuButton->menu()->actions())
            texts.append(action->isSeparator() ? QStringLiteral("—") : action->text());
        return texts;
    }

    static QAction *action(const QToolButton *menuButton, const QString &text)
    {
        for (QAction *candidate : menuButton->menu()->actions()) {
            if (candidate->text() == text)
                return candidate;
        }
        ADD_FAILURE() << "no item " << text.toStdString();
        return nullptr;
    }

    // Two meetings, so that the bar has a list to go back to; the status text then counts both.
    void importTwoMeetings()
    {
        folders.meeting(QStringLiteral("Inbox/Monday"), at(9));
        folders.meeting(QStringLiteral("Inbox/Tuesday"), at(10));
        importAndWait(folders.path(QStringLiteral("Inbox")));
    }

    // Answers the open retranscribe confirmation.
    void answer(const QString &buttonText) const
    {
        // The confirmation belongs to the bar and is null while no question is open.
        QMessageBox *box = toolbar->retranscribeConfirmation();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), QStringLiteral("Replace current transcript?"));
        EXPECT_EQ(box->informativeText(), QStringLiteral("Retranscribing replaces the current transcript, including edits."));
        // A window manager's title bar gives the title what the box's width leaves beside its buttons, in a font
        // of its own, often larger and bold: the question there was cut in the middle. Half the box is room enough.
        QFont titleFont = box->font();
        // Imitates a title bar's font: bold and 1.3 times the size, so 10 points become 13. A box
        // 400 pixels wide then allows a title of at most 200.
        titleFont.setBold(true);
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
        EXPECT_LE(QFontMetrics(titleFont).horizontalAdvance(box->windowTitle()), box->width() / 2)
            << box->windowTitle().toStdString() << " in a box " << box->width() << " wide";
        for (QAbstractButton *candidate : box->buttons()) {
            // A button's text may carry an ampersand that marks its shortcut letter. It is removed
            // from the copy that text() returns, so the button itself keeps it.
            if (candidate->text().remove(QLatin1Char('&')) == buttonText) {
                // Nothing of the box is touched after the click, as answering closes it.
                candidate->click();
                refreshed();
                return;
            }
        }
        FAIL() << "no button " << buttonText.toStdString();
    }

    // Empty until showToolbar() is called, and destroyed before the workspace that the base class
    // holds.
    std::unique_ptr<TranscriptToolbar> toolbar;
};

} // namespace

TEST_F(TranscriptToolbarTest, WithNothingOpenOnlyTheLanguageAndADisabledShareShow)
{
    showToolbar();
    // The language can be chosen before a recording is open, while sharing needs a transcript.
    EXPECT_EQ(visibleButtons(), QStringList());
    EXPECT_TRUE(languageMenu()->isVisible());
    EXPECT_EQ(languageMenu()->text(), QStringLiteral("English"));
    EXPECT_FALSE(shareMenu()->isEnabled());
    EXPECT_EQ(shareMenu()->text(), QStringLiteral("Share"));
}

TEST_F(TranscriptToolbarTest, BackToRecordingsByButtonEscapeOrCtrlLeftClosesTheRecording)
{
    importTwoMeetings();
    showToolbar();
    const MeetingRecording monday = listed(QStringLiteral("Monday"));
    // Each way back must leave the list as it was, since the next pass opens the same recording
    // again.
    const struct {
        const char *name;
        std::function<void()> goBack;
    } ways[] = {
        {"the button", [&] { QTest::mouseClick(button(QStringLiteral("Back to Recordings")), Qt::LeftButton); }},
        {"Escape", [&] { QTest::keyClick(toolbar.get(), Qt::Key_Escape); }},
        {"Ctrl+Left", [&] { QTest::keyClick(toolbar.get(), Qt::Key_Left, Qt::ControlModifier); }},
    };
    for (const auto &way : ways) {
        // Names the way being tried in a failure message, as all three share the same checks.
        SCOPED_TRACE(way.name);
        openRecordingAndWait(*workspace, monday);
        refreshed();
        EXPECT_EQ(visibleButtons(), (QStringList{QStringLiteral("Back to Recordings"), QStringLiteral("Transcribe")}));
        EXPECT_TRUE(button(QStringLiteral("Transcribe"))->isEnabled());
        way.goBack();
        refreshed();
        EXPECT_EQ(workspace->recordings().recording(), std::nullopt);
        // Going back also brings back the status text of the import, with its count of two.
        EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("2 recordings found"));
        EXPECT_EQ(visibleButtons(), QStringList());
    }
}

TEST_F(TranscriptToolbarTest, EscapeInATextFieldStaysWithTheFieldAndLeavesTheRecordingOpen)
{
    importTwoMeetings();
    showToolbar();
    openRecordingAndWait(*workspace, listed(QStringLiteral("Monday")));
    refreshed();
    // A field of the same window, as a speaker's rename field beside the transcript.
    auto *field = new QLineEdit(toolbar.get());
    field->show();
    field->setFocus();
    // The typed text arriving shows that the field has the focus before Escape is sent.
    QTest::keyClicks(field, QStringLiteral("Alice"));

    QTest::keyClick(field, Qt::Key_Escape);
    refreshed();
    EXPECT_TRUE(workspace->recordings().recording().has_value()) << "the field took Escape";
    EXPECT_EQ(field->text(), QStringLiteral("Alice"));

    // Gives up the focus, so that the same key now has its meaning for the bar.
    field->clearFocus();
    QTest::keyClick(toolbar.get(), Qt::Key_Escape);
    refreshed();
    EXPECT_EQ(workspace->recordings().recording(), std::nullopt) << "with no field in charge, Escape goes back";
}

TEST_F(TranscriptToolbarTest, ItemsStandTenPointsApart)
{
    importTwoMeetings();
    showToolbar();
    openRecordingAndWait(*workspace, listed(QStringLiteral("Monday")));
    refreshed();
    QList<QWidget *> items;
    for (int index = 0; index < toolbar->layout()->count(); ++index) {
        // Null for a layout entry that is only space, which the check below skips. The share menu
        // is left out of the measured gaps.
        QWidget *item = toolbar->layout()->itemAt(index)->widget();
        if (item && item->isVisible() && item != shareMenu())
            items.append(item);
    }
    // Without this, a bar with one item or none would pass, since the loop would compare nothing.
    ASSERT_GE(items.size(), 3);
    // QRect::right() is the last pixel inside the item, hence the extra 1. An item at 0 with a
    // width of 100 ends at 99; if the next starts at 110, the gap is 110 - 99 - 1 = 10.
    for (qsizetype index = 1; index < items.size(); ++index)
        EXPECT_EQ(items.at(index)->x() - items.at(index - 1)->geometry().right() - 1, 10) << index;
}

TEST_F(TranscriptToolbarTest, AShortBarGivesUpItsTitlesOneAtATimeTranscribeLast)
{
    importTwoMeetings();
    showToolbar();
    openRecordingAndWait(*workspace, listed(QStringLiteral("Monday")));
    refreshed();
    // The cast gives null for a button of another kind, which the assertion catches before the
    // lambda uses it.
    auto *back = qobject_cast<CollapsibleTextButton *>(button(QStringLiteral("Back to Recordings")));
    auto *transcribe = qobject_cast<CollapsibleTextButton *>(button(QStringLiteral("Transcribe")));
    ASSERT_TRUE(back && transcribe);
    // Lists share, language, back and transcribe in the order in which they are to lose their
    // titles, so each expected step turns one more entry false from the left.
    const auto titled = [&] {
        return QList<bool>{shareMenu()->toolButtonStyle() != Qt::ToolButtonIconOnly,
                           languageMenu()->toolButtonStyle() != Qt::ToolButtonIconOnly, !back->isTextCollapsed(),
                           !transcribe->isTextCollapsed()};
    };
    EXPECT_EQ(titled(), (QList<bool>{true, true, true, true}));

    // As a bar inside a window squeezed below its natural width; alone, its layout would hold it wide enough.
    // Narrowed a few pixels at a time, each title goes at a width of its own, in this order.
    toolbar->setMinimumWidth(1);
    // Each state differs from the one before by a single title, so two titles that vanished at the
    // same width would leave a state out and fail.
    const QList<QList<bool>> expected{{false, true, true, true}, {false, false, true, true},
                                      {false, false, false, true}, {false, false, false, false}};
    QList<QList<bool>> seen;
    // Starts at the natural width and records a state only when it differs from the last one
    // recorded. A title that came back while the bar shrank would add an extra entry and fail the
    // comparison.
    for (int width = toolbar->sizeHint().width(); width > 100; width -= 4) {
        toolbar->resize(width, toolbar->height());
        refreshed();
        if (titled() != QList<bool>{true, true, true, true} && (seen.isEmpty() || seen.last() != titled()))
            seen.append(titled());
    }
    EXPECT_EQ(seen, expected);
    // The button is now narrower than its own words, so the collapse really gave up room.
    EXPECT_LT(back->sizeHint().width(), back->fontMetrics().horizontalAdvance(back->text()));
    // The words stay the buttons' own, for a screen reader and for the tooltip.
    EXPECT_EQ(visibleButtons(), (QStringList{QStringLiteral("Back to Recordings"), QStringLiteral("Transcribe")}));

    // Collapsing must not be final: with room again, all titles return.
    toolbar->resize(1000, toolbar->height());
    refreshed();
    EXPECT_EQ(titled(), (QList<bool>{true, true, true, true}));
}

TEST_F(TranscriptToolbarTest, ARunShowsItsProgressAndCancelAndKeepsTheWayBack)
{
    importTwoMeetings();
    // The recording is opened before the bar is made, so the bar has to take up a state that
    // already exists.
    openRecordingAndWait(*workspace, listed(QStringLiteral("Monday")));
    showToolbar();
    const ScopedEnvironment sleep("WHISPER_STAND_IN_SLEEP_MS", "60000");
    QTest::mouseClick(button(QStringLiteral("Transcribe")), Qt::LeftButton);
    ASSERT_TRUE(workspace->transcription().isTranscribing());
    // Wide enough for the way back, every title and the whole progress line.
    toolbar->resize(1200, toolbar->height());
    refreshed();

    EXPECT_EQ(visibleButtons(), (QStringList{QStringLiteral("Back to Recordings"), QStringLiteral("Transcribe"),
                                             QStringLiteral("Cancel")}));
    // Still shown during the run but disabled, so a second run cannot be started from it.
    EXPECT_FALSE(button(QStringLiteral("Transcribe"))->isEnabled());
    auto *progress = toolbar->findChild<ElidedLabel *>(QStringLiteral("transcription-progress"));
    EXPECT_TRUE(progress->isVisible());
    // The run's step and its elapsed time, once laid out; the step moves on by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress->shownText().endsWith(QStringLiteral(" elapsed")); }))
        << progress->shownText().toStdString();
    // 0x2026 is the ellipsis character, the sign that a text was shortened.
    EXPECT_FALSE(progress->shownText().contains(QChar(0x2026))) << "room enough for all of it";
    // A little short of room, the elapsed time goes and the step stays whole; shorter still, the step is
    // shortened at its end, so that it still reads from its start.
    const int wide = toolbar->layout()->sizeHint().width();
    // Forty pixels less than the bar's natural width, enough to push out the elapsed time but not
    // the step.
    toolbar->resize(wide - 40, toolbar->height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress->shownText() == workspace->statusAlerts().statusText(); }))
        << progress->shownText().toStdString();
    EXPECT_TRUE(progress->toolTip().endsWith(QStringLiteral(" elapsed"))) << "the whole text in its tooltip";
    // Room for nine characters of text, measured in the label's own font so that it holds whatever
    // font the desktop uses.
    const int roomForAFewCharacters = progress->fontMetrics().horizontalAdvance(QStringLiteral("Transcrib"));
    // Takes from the bar exactly what the label is to lose. With a bar of 900, a label of 200 and
    // room for 60, the new width is 900 - 200 + 60 = 760.
    toolbar->resize(toolbar->width() - progress->width() + roomForAFewCharacters, toolbar->height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress->shownText().endsWith(QChar(0x2026)); }))
        << progress->shownText().toStdString();
    // Drops the ellipsis and checks that the rest is the beginning of the step.
    EXPECT_TRUE(workspace->statusAlerts().statusText().startsWith(progress->shownText().chopped(1)))
        << progress->shownText().toStdString();
    // More than two characters in all means at least two letters before the ellipsis.
    EXPECT_GT(progress->shownText().size(), 2) << "a few characters of the step, not a bare ellipsis";
    EXPECT_TRUE(button(QStringLiteral("Cancel"))->isVisible());
    // The run never holds the user on its recording: Escape goes back to the list while it goes on.
    QTest::keyClick(toolbar.get(), Qt::Key_Escape);
    refreshed();
    // No recording is open any more, yet the run and its progress line remain.
    EXPECT_EQ(workspace->recordings().recording(), std::nullopt);
    EXPECT_TRUE(workspace->transcription().isTranscribing());
    EXPECT_TRUE(progress->isVisible());

    // Cancelling is only announced at once. The run ends later, so the test waits for it before
    // expecting the progress line to go.
    QTest::mouseClick(button(QStringLiteral("Cancel")), Qt::LeftButton);
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Cancelling transcription"));
    ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isTranscribing(); }, runTimeoutMs));
    refreshed();
    EXPECT_FALSE(progress->isVisible());
    // The list is showing and nothing runs, so neither the way back nor Cancel is left.
    EXPECT_TRUE(visibleButtons().isEmpty());
}

TEST_F(TranscriptToolbarTest, RetranscribeAsksFirstAndTheShareMenuActsOnTheOpenTranscript)
{
    // The parsed recording is needed so that a transcript can be saved for it before the import;
    // opening the recording then finds that transcript.
    const MeetingRecording monday = parsed(folders.meeting(QStringLiteral("Inbox/Monday"), at(9)));
    folders.meeting(QStringLiteral("Inbox/Tuesday"), at(10));
    saveTranscript(monday);
    importAndWait(folders.path(QStringLiteral("Inbox")));
    openRecordingAndWait(*workspace, listed(QStringLiteral("Monday")));
    ASSERT_TRUE(workspace->shownTranscript().transcript());
    showToolbar();

    // With a saved transcript the button is named Retranscribe, in the place of Transcribe.
    EXPECT_EQ(visibleButtons(), (QStringList{QStringLiteral("Back to Recordings"), QStringLiteral("Retranscribe")}));
    QTest::mouseClick(button(QStringLiteral("Retranscribe")), Qt::LeftButton);
    EXPECT_FALSE(workspace->transcription().isTranscribing()) << "nothing runs before the answer";
    // Return takes the safe answer.
    QMessageBox *confirmation = toolbar->retranscribeConfirmation();
    ASSERT_TRUE(confirmation);
    QTest::keyClick(confirmation, Qt::Key_Return);
    refreshed();
    EXPECT_FALSE(workspace->transcription().isTranscribing());
    EXPECT_EQ(toolbar->retranscribeConfirmation(), nullptr);
    // Asked a second time, now answered with the Cancel button instead of the keyboard. This also
    // shows that the first answer left the button usable.
    QTest::mouseClick(button(QStringLiteral("Retranscribe")), Qt::LeftButton);
    answer(QStringLiteral("Cancel"));
    EXPECT_FALSE(workspace->transcription().isTranscribing());
    EXPECT_EQ(toolbar->retranscribeConfirmation(), nullptr);

    EXPECT_TRUE(shareMenu()->isEnabled());
    EXPECT_EQ(actionTexts(shareMenu()),
              (QStringList{QStringLiteral("Share HTML"), QStringLiteral("Share Markdown"), QStringLiteral("Share TXT"),
                           QStringLiteral("—"), QStringLiteral("Export HTML…"), QStringLiteral("Export Markdown…"),
                           QStringLiteral("Export TXT…")}));
    action(shareMenu(), QStringLiteral("Export Markdown…"))->trigger();
    // The proposed file name is the meeting's title with the ending of the chosen format.
    EXPECT_EQ(fixture.platform->proposedSaveNames(), QStringList{QStringLiteral("Monday.md")});
    // The shared file arrives after the click has returned, hence the wait.
    action(shareMenu(), QStringLiteral("Share TXT"))->trigger();
    EXPECT_TRUE(waitUntil([&] { return fixture.platform->sharedFiles.size() == 1; }));

    // Only the last run is really started, so the delay is set just before it. It keeps the run
    // going until it has been checked and cancelled.
    const ScopedEnvironment sleep("WHISPER_STAND_IN_SLEEP_MS", "60000");
    QTest::mouseClick(button(QStringLiteral("Retranscribe")), Qt::LeftButton);
    answer(QStringLiteral("Retranscribe"));
    EXPECT_TRUE(workspace->transcription().isTranscribing());
    // Ends the long run and waits for it, so it does not outlast the test.
    workspace->transcription().cancelTranscription();
    ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isTranscribing(); }, runTimeoutMs));
}

namespace {

// Opened by the sample command, as the user opens it.
class IncludedSampleToolbarTest : public TranscriptToolbarTest {
protected:
    // Adds the controller that opens the sample, which the plain toolbar tests do not have made.
    IncludedSampleToolbarTest()
        : TranscriptToolbarTest([](WorkspaceControllersOnDemand &workspace) { workspace.sampleArchive(); }, true)
    {
    }
};

} // namespace

TEST_F(IncludedSampleToolbarTest, TheIncludedSampleHasNoTranscribeButton)
{
    importTwoMeetings();
    openSampleArchiveAndWait(*workspace);
    // Opening may return before the sample is shown, so the test waits for the transcript itself.
    ASSERT_TRUE(waitUntil([&] { return workspace->shownTranscript().isSampleTranscript(); }));
    showToolbar();
    // A transcript is open, yet neither Transcribe nor Retranscribe is offered; sharing still
    // works.
    EXPECT_EQ(visibleButtons(), QStringList{QStringLiteral("Back to Recordings")});
    EXPECT_TRUE(shareMenu()->isEnabled());
}

TEST_F(TranscriptToolbarTest, ATranscriptFromTheSearchGoesBackToTheSearchOrToItsRecording)
{
    const MeetingRecording monday = parsed(folders.meeting(QStringLiteral("Inbox/Monday"), at(9)));
    folders.meeting(QStringLiteral("Inbox/Tuesday"), at(10));
    // Saved before the import, so the search has a transcript to find.
    saveTranscript(monday);
    importAndWait(folders.path(QStringLiteral("Inbox")));
    showToolbar();

    workspace->navigation().showArchiveSearch();
    workspace->archiveSearch().updateArchiveSearchQuery(QStringLiteral("Monday"));
    // Results arrive some time after the query is set. The wait also guards the calls to first()
    // below, which need a list that is not empty.
    ASSERT_TRUE(waitUntil([&] { return !workspace->archiveSearch().archiveSearchResults().isEmpty(); }));
    // Opening is a coroutine; waitFor() runs the event loop until it has finished, so the result
    // is open when the bar is read.
    QCoro::waitFor(
        workspace->archiveSearch().openArchiveSearchResult(workspace->archiveSearch().archiveSearchResults().first()));
    refreshed();
    EXPECT_EQ(visibleButtons(), (QStringList{QStringLiteral("Back to Search"), QStringLiteral("Show Recording")}));
    QTest::mouseClick(button(QStringLiteral("Back to Search")), Qt::LeftButton);
    EXPECT_TRUE(workspace->navigation().isViewingArchiveSearch());
    // Going back closes the transcript as well as changing the view.
    EXPECT_EQ(workspace->shownTranscript().transcript(), std::nullopt);

    // The results are still there after the return, so the same one can be opened without
    // searching again.
    QCoro::waitFor(
        workspace->archiveSearch().openArchiveSearchResult(workspace->archiveSearch().archiveSearchResults().first()));
    refreshed();
    QTest::mouseClick(button(QStringLiteral("Show Recording")), Qt::LeftButton);
    // Checked first, because the next line reads the folder name through the optional.
    ASSERT_TRUE(workspace->recordings().recording());
    EXPECT_EQ(workspace->recordings().recording()->folderName, QStringLiteral("Monday"));
    // The recording now stands on its own, no longer as a result reached from the search.
    EXPECT_FALSE(workspace->navigation().isViewingArchiveSearchResult());
}

TEST_F(TranscriptToolbarTest, TheLanguageMenuMarksTheSelectedLanguage)
{
    showToolbar();
    EXPECT_EQ(actionTexts(languageMenu()),
              (QStringList{QStringLiteral("Auto-detect"), QStringLiteral("English"), QStringLiteral("Chinese")}));
    EXPECT_EQ(languageMenu()->toolTip(), QStringLiteral("Choose the spoken language to transcribe. Auto-detect and "
                                                        "Chinese use the multilingual model."));
    // Collects every item with the checkmark icon, so comparing with a list of one also proves
    // that no other language is marked.
    const auto marked = [&] {
        QStringList texts;
        for (const QAction *item : languageMenu()->menu()->actions()) {
            if (item->icon().name() == SymbolIcons::themeIconName(QStringLiteral("checkmark")))
                texts.append(item->text());
        }
        return texts;
    };
    EXPECT_EQ(marked(), QStringList{QStringLiteral("English")});
    // The multilingual model is installed too, so choosing Auto-detect downloads nothing.
    installModel(WhisperModel::multilingualQuality);
    action(languageMenu(), QStringLiteral("Auto-detect"))->trigger();
    refreshed();
    EXPECT_EQ(workspace->transcription().selectedTranscriptionLanguage(), TranscriptionLanguage::autoDetect);
    // Choosing the language changes the model too: Auto-detect needs the multilingual one.
    EXPECT_EQ(workspace->transcription().selectedWhisperModel(), WhisperModel::multilingualQuality);
    EXPECT_EQ(languageMenu()->text(), QStringLiteral("Auto-detect"));
    EXPECT_EQ(marked(), QStringList{QStringLiteral("Auto-detect")});
    EXPECT_EQ(toolbar->modelInstallSheet(), nullptr);
}

namespace {

// The sheet over a server of the test's own, with no model installed.
class ModelInstallSheetTest : public TranscriptToolbarTest {
protected:
    // The server's address is known only once this class's members exist, which is after the base
    // class has made its workspace. That workspace is therefore replaced by one made with the
    // address in place.
    ModelInstallSheetTest()
        : TranscriptToolbarTest(false)
    {
        fixture.modelHub = server.url();
        workspace = makeWorkspace();
    }

    // A download still running ends before the server and the folders go.
    ~ModelInstallSheetTest() override
    {
        // The bar refers to the workspace's controllers, so it goes first. The wait comes last,
        // once nothing is left to start more work, and still before the server member is
        // destroyed.
        toolbar.reset();
        workspace.reset();
        backgroundThreadPool(BackgroundPriority::userInitiated)->waitForDone();
    }

    // A download that sends a little and then waits for ever, until it is cancelled.
    void stallDownloads()
    {
        // Both models are covered, because a test may switch from one to the other during a
        // download. The answer announces 200,000,000 bytes but sends only the small model content,
        // so the download cannot complete.
        for (const QByteArray &target : {englishTarget, multilingualTarget})
            server.respond(target, HttpResponse::ok(WhisperSetup::modelBytes()).announcing(200'000'000).stalling());
    }

    // Refreshes before looking, so a sheet that has just been closed is reported as null.
    ModelInstallSheet *openSheet() const
    {
        refreshed();
        return toolbar->modelInstallSheet();
    }

    LocalHttpServer server;
};

} // namespace

TEST_F(ModelInstallSheetTest, TheSheetStaysUpWhileTheModelDownloadsAndCancelEndsIt)
{
    // Without this the download could end by itself before the sheet has been examined.
    stallDownloads();
    showToolbar();
    EXPECT_EQ(visibleButtons(), QStringList{QStringLiteral("Install Model")});
    QTest::mouseClick(button(QStringLiteral("Install Model")), Qt::LeftButton);
    ModelInstallSheet *sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // The bar's own button is gone while the sheet is up, so a second install cannot be started
    // from it.
    EXPECT_EQ(visibleButtons(), QStringList()) << "no Install Model while it installs";
    EXPECT_TRUE(sheet->modelRow(WhisperModel::fastEnglish)->isChecked());
    EXPECT_TRUE(sheet->modelRow(WhisperModel::multilingualQuality)->isEnabled()) << "English allows both";
    EXPECT_TRUE(std::ranges::any_of(sheet->findChildren<QLabel *>(), [](QLabel *label) {
        return label->text()
            == QStringLiteral("Quorvane downloads a model file once. Transcription still runs locally on this computer.");
    }));

    // The other model: the download switches to it and the sheet stays, now marking it.
    QTest::mouseClick(sheet->modelRow(WhisperModel::multilingualQuality), Qt::LeftButton);
    EXPECT_EQ(workspace->transcription().selectedWhisperModel(), WhisperModel::multilingualQuality);
    // Switching stops one download and starts another, yet the state must read as installing, not
    // as cancelled.
    EXPECT_EQ(workspace->transcription().modelInstallState(), LocalModelInstallState::installing());
    // The same object, not merely another sheet that looks like it.
    EXPECT_EQ(openSheet(), sheet);
    EXPECT_TRUE(sheet->modelRow(WhisperModel::multilingualQuality)->isChecked());
    EXPECT_FALSE(sheet->modelRow(WhisperModel::fastEnglish)->isChecked());

    // The marked row again changes nothing.
    QTest::mouseClick(sheet->modelRow(WhisperModel::multilingualQuality), Qt::LeftButton);
    EXPECT_EQ(openSheet(), sheet);
    EXPECT_EQ(workspace->transcription().modelInstallState(), LocalModelInstallState::installing());

    // Escape in the sheet cancels the download and does not just hide the window.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_EQ(workspace->transcription().modelInstallState(), LocalModelInstallState::cancelled());
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Model install cancelled"));
    EXPECT_EQ(openSheet(), nullptr);
    // After a cancelled install no model is present, so the bar offers it again.
    EXPECT_EQ(visibleButtons(), QStringList{QStringLiteral("Install Model")});

    // Its Cancel button does the same.
    QTest::mouseClick(button(QStringLiteral("Install Model")), Qt::LeftButton);
    // The earlier sheet is gone, so the pointer has to be fetched again.
    sheet = openSheet();
    ASSERT_TRUE(sheet);
    for (QAbstractButton *candidate : sheet->findChildren<QAbstractButton *>()) {
        if (candidate->text().remove(QLatin1Char('&')) == QStringLiteral("Cancel"))
            candidate->click();
    }
    EXPECT_EQ(workspace->transcription().modelInstallState(), LocalModelInstallState::cancelled());
    EXPECT_EQ(openSheet(), nullptr);
}

TEST_F(ModelInstallSheetTest, AutoDetectAndChineseLeaveOnlyTheMultilingualRow)
{
    stallDownloads();
    showToolbar();
    // No model is installed, so choosing the language is enough to start the download and bring up
    // the sheet; no install button is pressed.
    action(languageMenu(), QStringLiteral("Chinese"))->trigger();
    ModelInstallSheet *sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->modelRow(WhisperModel::multilingualQuality)->isChecked());
    EXPECT_FALSE(sheet->modelRow(WhisperModel::fastEnglish)->isEnabled());
    // Cancelled through the controller, not the sheet: the sheet has to close because the state
    // changed.
    workspace->transcription().cancelModelInstall();
    EXPECT_EQ(openSheet(), nullptr);
}

TEST_F(ModelInstallSheetTest, AFailedDownloadClosesTheSheetAndOffersTheInstallAgain)
{
    // Only the English model's file is refused, as that is the model installed when the language
    // is left at English.
    server.respond(englishTarget, HttpResponse::withStatus(404, "Not Found"));
    showToolbar();
    QTest::mouseClick(button(QStringLiteral("Install Model")), Qt::LeftButton);
    // The sheet appears first, so its absence after the failure means that it was closed, not that
    // it never opened.
    EXPECT_TRUE(openSheet());
    ASSERT_TRUE(waitUntil([&] {
        return workspace->transcription().modelInstallState().state == LocalModelInstallState::Case::failed;
    }));
    EXPECT_EQ(openSheet(), nullptr);
    // Makes sure the next comparison is not between two empty texts.
    EXPECT_FALSE(workspace->transcription().modelInstallState().message.isEmpty());
    EXPECT_EQ(workspace->statusAlerts().errorMessage(), workspace->transcription().modelInstallState().message)
        << "the window's alert shows it";
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Model install failed"));
    EXPECT_EQ(visibleButtons(), QStringList{QStringLiteral("Install Model")});
}
