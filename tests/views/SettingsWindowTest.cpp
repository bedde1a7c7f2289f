#include "QStringPrinting.h"
#include "WorkspaceTest.h"
#include "views/settings/AutoTranscriptionQueueSettingsPane.h"
#include "views/settings/LanguageAndModelSettingsPane.h"
#include "views/settings/RecordingInboxSettingsPane.h"
#include "views/settings/SettingsWindow.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

namespace {

class SettingsWindowTest : public WorkspaceTest {
protected:
    SettingsWindow::Controllers controllers() const
    {
        return {
            .transcription = viewModel->transcription(),
            .recordings = viewModel->recordings(),
            .watching = viewModel->watching(),
            .autoTranscriptionQueue = viewModel->autoTranscriptionQueue(),
            .recordingImport = viewModel->recordingImport(),
        };
    }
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
    QWidget mainWindow;
    mainWindow.setGeometry(0, 0, 700, 560);
    mainWindow.show();
    SettingsWindow window(controllers());
    window.present(mainWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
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
