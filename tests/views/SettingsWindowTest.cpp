#include "QStringPrinting.h"
#include "WorkspaceFixture.h"
#include "views/settings/AutoTranscriptionQueueSettingsPane.h"
#include "views/settings/LanguageAndModelSettingsPane.h"
#include "views/settings/RecordingInboxSettingsPane.h"
#include "views/settings/SettingsWindow.h"
#include "views/widgets/FocusRing.h"
#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceControllersOnDemand.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

SettingsWindow::Controllers settingsControllers(WorkspaceControllersOnDemand &workspace)
{
    return {
        .transcription = workspace.transcription(),
        .recordings = workspace.recordings(),
        .watching = workspace.watching(),
        .autoTranscriptionQueue = workspace.autoTranscriptionQueue(),
        .recordingImport = workspace.recordingImport(),
    };
}

class SettingsWindowTest : public ::testing::Test {
protected:
    SettingsWindow::Controllers controllers() const { return settingsControllers(*workspace); }

    // Opened over a main window of the usual size, and active.
    testing::AssertionResult presentOverMainWindow(SettingsWindow &window)
    {
        usualMainWindow.setGeometry(0, 0, 700, 560);
        usualMainWindow.show();
        window.present(usualMainWindow);
        if (!QTest::qWaitForWindowActive(&window))
            return testing::AssertionFailure() << "the Settings window never became active";
        return testing::AssertionSuccess();
    }

    WorkspaceFixture fixture;
    std::unique_ptr<WorkspaceControllersOnDemand> workspace = fixture.makeControllersFor(
        [](WorkspaceControllersOnDemand &workspace) { settingsControllers(workspace); }, fixture.collaborators());
    QWidget usualMainWindow;
};

TEST_F(SettingsWindowTest, ShowsTheLanguageAndModelThenTheInboxThenTheQueue)
{
    SettingsWindow window(controllers());
    QTabWidget &panes = window.panes();
    ASSERT_EQ(panes.count(), 3);
    const auto paneAt = [&](int index) { return qobject_cast<QScrollArea *>(panes.widget(index))->widget(); };
    EXPECT_EQ(panes.tabText(0), QStringLiteral("Language and Model"));
    EXPECT_TRUE(qobject_cast<LanguageAndModelSettingsPane *>(paneAt(0)));
    EXPECT_EQ(panes.tabText(1), QStringLiteral("Recording Inbox"));
    EXPECT_TRUE(qobject_cast<RecordingInboxSettingsPane *>(paneAt(1)));
    EXPECT_EQ(panes.tabText(2), QStringLiteral("Automatic Transcription Queue"));
    EXPECT_TRUE(qobject_cast<AutoTranscriptionQueueSettingsPane *>(paneAt(2)));
}

// Sized to its largest pane: every tab's title whole, with no scroll arrows, and no pane that scrolls.
TEST_F(SettingsWindowTest, OpensWideEnoughForEveryTabAndTallEnoughForEveryPane)
{
    SettingsWindow window(controllers());
    ASSERT_TRUE(presentOverMainWindow(window));
    ASSERT_LT(window.height(), window.screen()->availableGeometry().height()) << "the screen leaves it room";
    QTabWidget &panes = window.panes();
    const QTabBar &tabs = *panes.tabBar();
    for (int index = 0; index < panes.count(); ++index) {
        SCOPED_TRACE(panes.tabText(index).toStdString());
        EXPECT_TRUE(tabs.rect().contains(tabs.tabRect(index)));
        EXPECT_GT(tabs.tabRect(index).width(), tabs.fontMetrics().horizontalAdvance(panes.tabText(index)));
        panes.setCurrentIndex(index);
        // Grown, where need be, for what came in after it opened (the whisper tool's description, which asks
        // the tool itself and so may come late on a busy machine).
        const QScrollBar *scrollBar = qobject_cast<QScrollArea *>(panes.widget(index))->verticalScrollBar();
        EXPECT_TRUE(QTest::qWaitFor([&] { return scrollBar->maximum() == 0; }, 30000)) << scrollBar->maximum();
    }
}

// The tab bar runs the whole width of a wide window; the ring that shows it has the keyboard goes round its tabs
// and ends with the last of them.
TEST_F(SettingsWindowTest, TheTabBarsRingEndsWithItsLastTab)
{
    SettingsWindow window(controllers());
    ASSERT_TRUE(presentOverMainWindow(window));
    window.resize(window.width() + 300, window.height());
    QTabBar &tabs = *window.panes().tabBar();
    // By the keyboard from nowhere: the tab bar has the keyboard as the window opens, with no ring around it.
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    for (int step = 0; step < 40 && QApplication::focusWidget() != &tabs; ++step)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &tabs);
    QCoreApplication::processEvents();
    const QRect lastTab = tabs.tabRect(tabs.count() - 1).translated(tabs.mapTo(&window, QPoint()));
    ASSERT_LT(lastTab.right() + 20, tabs.mapTo(&window, QPoint()).x() + tabs.width()) << "the bar runs on past its tabs";

    const QList<FocusRing *> rings = window.findChildren<FocusRing *>();
    const auto ring = std::ranges::find_if(rings, [](const FocusRing *shown) { return shown->isVisible(); });
    ASSERT_NE(ring, rings.end());
    const QRect around((*ring)->mapTo(&window, QPoint()), (*ring)->size());
    EXPECT_TRUE(around.contains(lastTab)) << around.right() << " " << lastTab.right();
    EXPECT_LE(around.right(), lastTab.right() + FocusRing::gap + FocusRing::thickness);
}

TEST_F(SettingsWindowTest, OpensCentredOnTheMainWindowSizedToItsContentAndClosesOnEscapeOrCtrlW)
{
    QWidget mainWindow;
    mainWindow.setGeometry(50, 20, 700, 560);
    mainWindow.show();
    SettingsWindow window(controllers());
    const struct {
        const char *name;
        QKeyCombination keys;
    } closings[] = {{"Escape", Qt::Key_Escape}, {"Ctrl+W", Qt::CTRL | Qt::Key_W}};
    for (const auto &closing : closings) {
        SCOPED_TRACE(closing.name);
        window.present(mainWindow);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_LE((window.frameGeometry().center() - mainWindow.frameGeometry().center()).manhattanLength(), 2);
        QTest::keyClick(&window, closing.keys.key(), closing.keys.keyboardModifiers());
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(mainWindow.isVisible());
    }

    // Moved by the user, an open window stays where it was put.
    window.present(mainWindow);
    window.move(5, 5);
    window.present(mainWindow);
    EXPECT_EQ(window.pos(), QPoint(5, 5));
}

} // namespace
