/*
 * Checks the four application menus against a real workspace view model: which items they show, in
 * what order, with which shortcuts, images and disabled states, and what triggering them does. The
 * fixture builds the menus on a window's menu bar, and the tests read them back as plain string
 * lists, so a whole menu is compared in one expectation. A test typically changes the workspace
 * through the view model or by triggering an item, then reads the menu again. The view model, the
 * undo stack and the window are shared between the helpers and the test bodies.
 */
#include "EventLoopWaiting.h"
#include "FakePlatformPort.h"
#include "MediaFixtures.h"
#include "QStringPrinting.h"
#include "RecordingBuilders.h"
#include "ShownTranscriptTestAccess.h"
#include "WorkspaceTest.h"
#include "app/ApplicationMenus.h"
#include "app/UpdateController.h"
#include "services/RecordingSourceStore.h"
#include "services/SampleArchiveProvider.h"
#include "views/widgets/SymbolIcons.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"
#include "workspace/SampleArchiveController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/TranscriptionController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

namespace {

// Helpers look menus and items up by their exact text, so a renamed item fails here with the
// missing name in the message.
class ApplicationMenusTest : public WorkspaceTest {
protected:
    // The title includes its mnemonic, as in "&File". Callers use the result directly, so the
    // title has to be one that exists.
    QMenu *menu(const QString &title) const
    {
        for (QAction *entry : window.menuBar()->actions()) {
            if (entry->text() == title)
                return entry->menu();
        }
        ADD_FAILURE() << "no menu " << title.toStdString();
        return nullptr;
    }

    // Compares the action's present text alone, without the shortcut or the "(disabled)" that
    // shown() adds. An item whose text changes with the state, such as "Undo Typing", is found
    // only while it reads that way.
    QAction *item(const QString &menuTitle, const QString &text) const
    {
        for (QAction *entry : menu(menuTitle)->actions()) {
            if (entry->text() == text)
                return entry;
        }
        ADD_FAILURE() << "no item " << text.toStdString();
        return nullptr;
    }

    // The menu as it shows when it opens: each item with its shortcut and whether it is disabled, "---" for a
    // divider and "[title]" for a section heading.
    QStringList shown(const QString &menuTitle) const
    {
        QMenu *opened = menu(menuTitle);
        // popup() returns at once, unlike exec(), so the items can be read while the menu is open.
        // Opening comes before reading because a menu may refresh its items as it is about to
        // show.
        opened->popup(QPoint(0, 0));
        QStringList items;
        for (QAction *entry : opened->actions()) {
            // A hidden item leaves no entry, so a test can tell that it is absent from the menu as
            // the user sees it.
            if (!entry->isVisible())
                continue;
            if (entry->isSeparator()) {
                // Qt makes a section heading as a separator that carries text, so the text
                // decides: empty gives "---", "Language" gives "[Language]".
                items.append(entry->text().isEmpty() ? QStringLiteral("---") : QLatin1Char('[') + entry->text() + QLatin1Char(']'));
                continue;
            }
            QString line = entry->text();
            // The parts are joined in a fixed order: "Toggle Sidebar" with Ctrl+L, while disabled,
            // becomes "Toggle Sidebar\tCtrl+L (disabled)". The portable form keeps the shortcut's
            // spelling independent of the locale.
            if (!entry->shortcut().isEmpty())
                line += QLatin1Char('\t') + entry->shortcut().toString(QKeySequence::PortableText);
            if (!entry->isEnabled())
                line += QStringLiteral(" (disabled)");
            items.append(line);
        }
        // Closed again so that the next call opens the menu afresh.
        opened->close();
        return items;
    }

    // Each Transcription item with the freedesktop name of its image.
    QStringList transcriptionImages() const
    {
        // Reads the actions without opening the menu, so the expectations built on it also require
        // images and enabled states to be current right after a trigger.
        QStringList images;
        for (QAction *entry : menu(QStringLiteral("&Transcription"))->actions()) {
            if (!entry->isSeparator())
                images.append(entry->text() + QLatin1Char(' ') + entry->icon().name()
                              + (entry->isEnabled() ? QString() : QStringLiteral(" (disabled)")));
        }
        return images;
    }

    // Lets expectations name the symbol while the comparison uses the theme name that an icon
    // reports.
    static QString image(const char *symbol) { return SymbolIcons::themeIconName(QString::fromLatin1(symbol)); }

    // Installs the sample's files in the fixture's archive first, then hands the resulting
    // recording to the import controller, which lists it. A failed ASSERT leaves only this helper,
    // not the calling test.
    void listIncludedSample()
    {
        const auto installed = SampleArchiveProvider(fixture.archive).installWithRefreshState(QStringLiteral(QUORVANE_SOURCE_RESOURCES));
        ASSERT_TRUE(installed);
        viewModel->recordingImport().applyRememberedRecordings({installed->recording}, false);
        ASSERT_TRUE(viewModel->recordings().hasIncludedSampleRecording());
    }

    // The order of these members matters: the menus take references to the updater, the undo stack
    // and the window's menu bar, so they are declared last, built last and destroyed first.
    QMainWindow window;
    // The feed is on the loopback address, so a check started by accident would not leave this
    // machine.
    UpdateController updater{QVersionNumber(0, 1, 0), QUrl(QStringLiteral("http://127.0.0.1:9/latest.json"))};
    QUndoStack undoStack;
    ApplicationMenus menus{*viewModel, updater, undoStack, window.menuBar(), &window};
};

// Whole lists are compared, so an added, moved or renamed item, or a changed shortcut, fails the
// test.
TEST_F(ApplicationMenusTest, TheMenusOfferTheirItemsInOrderWithCtrlShortcuts)
{
    QStringList titles;
    for (QAction *entry : window.menuBar()->actions())
        titles.append(entry->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&View"),
                                   QStringLiteral("&Transcription")}));

    // An empty workspace whose update check has not started.
    EXPECT_EQ(shown(QStringLiteral("&File")),
              (QStringList{QStringLiteral("Import Recording Folder…\tCtrl+O"), QStringLiteral("Open Included Sample"),
                           QStringLiteral("---"), QStringLiteral("Forget Imported Folders (disabled)"),
                           QStringLiteral("---"), QStringLiteral("Settings…\tCtrl+,"), QStringLiteral("---"),
                           QStringLiteral("Check for Updates… (disabled)"), QStringLiteral("---"),
                           QStringLiteral("Quit\tCtrl+Q")}));
    EXPECT_EQ(shown(QStringLiteral("&View")),
              (QStringList{QStringLiteral("Toggle Sidebar\tCtrl+L (disabled)"), QStringLiteral("---"),
                           QStringLiteral("Show Recordings\tCtrl+1 (disabled)"),
                           QStringLiteral("Show Transcripts\tCtrl+2 (disabled)")}));
    EXPECT_EQ(shown(QStringLiteral("&Transcription")),
              (QStringList{QStringLiteral("[Language]"), QStringLiteral("Auto-detect"), QStringLiteral("English"),
                           QStringLiteral("Chinese"), QStringLiteral("[Model]"), QStringLiteral("Fast English"),
                           QStringLiteral("Multilingual")}));
}

// The window's stack keeps the edits of every transcript shown since it opened; a step of another transcript's
// would do nothing, so Undo and Redo offer only those of the transcript shown.
TEST_F(ApplicationMenusTest, UndoAndRedoNameTheEditOfTheShownTranscriptAndOfNoOther)
{
    const QStringList nothing{QStringLiteral("Undo\tCtrl+Z (disabled)"), QStringLiteral("Redo\tCtrl+Shift+Z (disabled)")};
    EXPECT_EQ(shown(QStringLiteral("&Edit")), nothing);
    // Each call gives a recording in its own folder and a transcript with a single block, which is
    // why the edit below addresses block 0.
    const auto transcriptIn = [&](const QString &folder) {
        const MeetingRecording recording = recordingIn(fixture.whisper.homePath(folder), {});
        return std::pair{recording, TranscriptDocument::fresh(recording, QStringLiteral("[00:00] Ana\nHello."), fixture.now)};
    };
    const auto [weekly, weeklyTranscript] = transcriptIn(QStringLiteral("Meetings/Weekly"));
    const auto [retro, retroTranscript] = transcriptIn(QStringLiteral("Meetings/Retro"));
    ShownTranscriptTestAccess::show(*viewModel, weekly, weeklyTranscript);
    viewModel->transcriptSession().updateTranscriptBlock(0, QStringLiteral("Hello there."), &undoStack);
    EXPECT_EQ(shown(QStringLiteral("&Edit")),
              (QStringList{QStringLiteral("Undo Typing\tCtrl+Z"), QStringLiteral("Redo\tCtrl+Shift+Z (disabled)")}));
    item(QStringLiteral("&Edit"), QStringLiteral("Undo Typing"))->trigger();
    // One edit put the stack at index 1; undoing it returns to 0 and keeps the step there for
    // Redo.
    EXPECT_EQ(undoStack.index(), 0);
    EXPECT_EQ(shown(QStringLiteral("&Edit")),
              (QStringList{QStringLiteral("Undo\tCtrl+Z (disabled)"), QStringLiteral("Redo Typing\tCtrl+Shift+Z")}));

    ShownTranscriptTestAccess::show(*viewModel, retro, retroTranscript);
    EXPECT_EQ(shown(QStringLiteral("&Edit")), nothing) << "another transcript";
    ShownTranscriptTestAccess::show(*viewModel, std::nullopt, std::nullopt);
    EXPECT_EQ(shown(QStringLiteral("&Edit")), nothing) << "no transcript";
    // Going back to the first transcript offers its Redo again, which shows that the stack was
    // kept, not cleared, while others were shown.
    ShownTranscriptTestAccess::show(*viewModel, weekly, weeklyTranscript);
    EXPECT_EQ(shown(QStringLiteral("&Edit")),
              (QStringList{QStringLiteral("Undo\tCtrl+Z (disabled)"), QStringLiteral("Redo Typing\tCtrl+Shift+Z")}));
}

TEST_F(ApplicationMenusTest, OpenIncludedSampleIsThereOnlyWhileTheSampleIsNotListed)
{
    listIncludedSample();
    EXPECT_FALSE(shown(QStringLiteral("&File")).contains(QStringLiteral("Open Included Sample")));
    // A listed recording makes the sidebar and the sections available.
    EXPECT_EQ(shown(QStringLiteral("&View")),
              (QStringList{QStringLiteral("Toggle Sidebar\tCtrl+L"), QStringLiteral("---"),
                           QStringLiteral("Show Recordings\tCtrl+1"), QStringLiteral("Show Transcripts\tCtrl+2")}));

    viewModel->sampleArchive().removeSampleArchive();
    // The sample's files go on a worker; the list follows once they are gone.
    EXPECT_TRUE(waitUntil([&] { return !viewModel->recordings().hasIncludedSampleRecording(); }));
    EXPECT_TRUE(shown(QStringLiteral("&File")).contains(QStringLiteral("Open Included Sample")));
}

TEST_F(ApplicationMenusTest, ForgetImportedFoldersIsEnabledExactlyWhileAFolderIsRemembered)
{
    const QString folder = fixture.whisper.homePath(QStringLiteral("Meetings"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Added behind the view model's back: the menu reads the folders again as it opens.
    RecordingSourceStore(fixture.whisper.settings).add(folder);
    // contains() matches whole entries, so this also proves the item enabled: otherwise its entry
    // would end in " (disabled)".
    EXPECT_TRUE(shown(QStringLiteral("&File")).contains(QStringLiteral("Forget Imported Folders")));

    item(QStringLiteral("&File"), QStringLiteral("Forget Imported Folders"))->trigger();
    EXPECT_TRUE(viewModel->recordingSourceStore().folderURLs().isEmpty());
    EXPECT_TRUE(shown(QStringLiteral("&File")).contains(QStringLiteral("Forget Imported Folders (disabled)")));
}

TEST_F(ApplicationMenusTest, TranscriptionItemsShowTheChoiceWhatIsInstalledAndWhatTheLanguageAllows)
{
    // English with the English model selected, nothing installed.
    EXPECT_EQ(transcriptionImages(),
              (QStringList{QStringLiteral("Auto-detect ") + image("character.bubble"),
                           QStringLiteral("English ") + image("checkmark"),
                           QStringLiteral("Chinese ") + image("character.bubble"),
                           QStringLiteral("Fast English ") + image("checkmark"),
                           QStringLiteral("Multilingual ") + image("arrow.down.circle")}));

    fixture.whisper.writeModel(QDir(fixture.whisper.modelsFolder()).filePath(fileName(WhisperModel::multilingualQuality)));
    // This one trigger changes both groups: the language becomes Auto-detect, the model becomes
    // Multilingual, and Fast English is disabled.
    item(QStringLiteral("&Transcription"), QStringLiteral("Auto-detect"))->trigger();
    EXPECT_EQ(transcriptionImages(),
              (QStringList{QStringLiteral("Auto-detect ") + image("checkmark"),
                           QStringLiteral("English ") + image("character.bubble"),
                           QStringLiteral("Chinese ") + image("character.bubble"),
                           QStringLiteral("Fast English ") + image("arrow.down.circle") + QStringLiteral(" (disabled)"),
                           QStringLiteral("Multilingual ") + image("checkmark")}));

    // Back to English, then the English model, which the application's own tool has to download first.
    fixture.whisper.installTool(QStringLiteral("Whisper/bin/whisper-cli"));
    // English has to come first, since Fast English is disabled under Auto-detect and triggering a
    // disabled action does nothing.
    item(QStringLiteral("&Transcription"), QStringLiteral("English"))->trigger();
    item(QStringLiteral("&Transcription"), QStringLiteral("Fast English"))->trigger();
    EXPECT_EQ(viewModel->transcription().selectedWhisperModel(), WhisperModel::fastEnglish);
    EXPECT_EQ(viewModel->transcription().modelInstallState(), LocalModelInstallState::installing());
    // Multilingual is now installed but not chosen, so it shows the drive instead of the arrow it
    // had at the start.
    EXPECT_EQ(transcriptionImages(),
              (QStringList{QStringLiteral("Auto-detect ") + image("character.bubble"),
                           QStringLiteral("English ") + image("checkmark"),
                           QStringLiteral("Chinese ") + image("character.bubble"),
                           QStringLiteral("Fast English ") + image("checkmark"),
                           QStringLiteral("Multilingual ") + image("internaldrive")}));
    // Ends the install that choosing the model began, so it does not run on past the test.
    viewModel->transcription().cancelModelInstall();
}

TEST_F(ApplicationMenusTest, EachItemDoesWhatItSays)
{
    item(QStringLiteral("&File"), QStringLiteral("Open Included Sample"))->trigger();
    // Opening the sample does not finish within the trigger, so the test waits for the status to
    // leave its initial text.
    EXPECT_TRUE(
        waitUntil([&] { return viewModel->statusAlerts().statusText() != QStringLiteral("No recording loaded"); }));

    // Lists the sample directly, so that Toggle Sidebar is enabled when it is triggered below.
    listIncludedSample();
    QSignalSpy settings(&menus, &ApplicationMenus::settingsRequested);
    QSignalSpy quit(&menus, &ApplicationMenus::quitRequested);
    QSignalSpy toggleSidebar(&menus, &ApplicationMenus::toggleSidebarRequested);

    item(QStringLiteral("&File"), QStringLiteral("Import Recording Folder…"))->trigger();
    // The fake platform port records the request, so no real folder dialog opens and blocks the
    // test.
    EXPECT_EQ(fixture.platform->folderChoosers.size(), 1);
    item(QStringLiteral("&File"), QStringLiteral("Settings…"))->trigger();
    item(QStringLiteral("&File"), QStringLiteral("Quit"))->trigger();
    item(QStringLiteral("&View"), QStringLiteral("Toggle Sidebar"))->trigger();
    EXPECT_EQ((QList<qsizetype>{settings.size(), quit.size(), toggleSidebar.size()}), (QList<qsizetype>{1, 1, 1}));

    // The shortcuts work in the window.
    window.show();
    // Qt delivers window shortcuts only in the active window, so the key clicks must wait for
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
    EXPECT_TRUE(viewModel->navigation().isViewingArchiveSearch());
    QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier);
    EXPECT_FALSE(viewModel->navigation().isViewingArchiveSearch());
    // Returning to the recordings also puts their own status text back.
    EXPECT_EQ(viewModel->statusAlerts().statusText(), viewModel->recordings().recordingChoicesStatusText());
}

} // namespace
