#include "EndToEndApplication.h"
#include "EventLoopWaiting.h"
#include "QStringPrinting.h"
#include "TranscriptBuilders.h"
#include "WindowDriving.h"
#include "views/frame/MainWindow.h"
#include "views/settings/SettingsWindow.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QListView>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

// The road of a new recording through the window: a folder watched from the settings window, a meeting a
// meeting tool finished writing into it, and the desktop notification that leads back to it.
class WatchedFolderRoadTest : public ::testing::Test {
protected:
    void importInbox()
    {
        // The meeting tool's folder already holds one meeting the user imports by hand.
        folders().meeting(QStringLiteral("Inbox/Kickoff"), finished);
        e2e.platform->folderAnswers.append(inbox);
        QTest::keyClick(&e2e.window(), Qt::Key_O, Qt::ControlModifier);
        // The only meeting of a folder opens at once.
        ASSERT_TRUE(waitUntil([&] {
            const std::optional<MeetingRecording> &open = e2e.app().viewModel().recordings().recording();
            return open && open->folderName == QStringLiteral("Kickoff");
        }));
    }

    void watchFromSettings()
    {
        QTest::keyClick(&e2e.window(), Qt::Key_Comma, Qt::ControlModifier);
        SettingsWindow &settings = e2e.app().settingsWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&settings));
        auto *panes = settings.findChild<QTabWidget *>();
        ASSERT_TRUE(panes);
        QTabBar *tabs = panes->tabBar();
        int tab = -1;
        for (int index = 0; index < tabs->count(); ++index)
            tab = tabs->tabText(index) == QStringLiteral("Recording Inbox") ? index : tab;
        ASSERT_GE(tab, 0);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());

        ASSERT_TRUE(clickButton(QStringLiteral("Watch Inbox"), &settings));
        auto *mode = waitForShown<QComboBox>(QStringLiteral("mode"));
        ASSERT_TRUE(mode);
        const int addAndTranscribe = mode->findText(QStringLiteral("Add and transcribe"));
        ASSERT_GE(addAndTranscribe, 0);
        // The picker's list is a popup of its own: keys move through it as they do on its closed face.
        mode->setFocus();
        while (mode->currentIndex() != addAndTranscribe && mode->currentIndex() < mode->count() - 1)
            QTest::keyClick(mode, Qt::Key_Down);
        ASSERT_EQ(mode->currentIndex(), addAndTranscribe);
        ASSERT_TRUE(clickButton(QStringLiteral("Notify when a stable recording is added"), &settings));
        auto *notify = waitForShown<QCheckBox>(QStringLiteral("notify"));
        ASSERT_TRUE(notify);
        EXPECT_TRUE(waitUntil([&] { return notify->isChecked(); }));
        e2e.app().showMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e2e.window()));
    }

    // A meeting tool writes a whole meeting into the watched folder, last changed some minutes ago.
    void writeNewMeeting()
    {
        const QString planning = folders().meeting(QStringLiteral("Inbox/Planning"), finished);
        QDirIterator files(planning, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            ASSERT_TRUE(setModificationTime(files.next(), finished));
        ASSERT_TRUE(setModificationTime(planning, finished));
    }

    void seeItListedQueuedTranscribedAndNotifiedOnce()
    {
        ASSERT_NO_FATAL_FAILURE(e2e.backToRecordings());
        QListView *list = e2e.recordingList();
        ASSERT_TRUE(list);
        EXPECT_TRUE(waitUntil([&] { return rowShowing(*list, QStringLiteral("Planning")) >= 0; }, 30000));
        const auto queue = [&] { return e2e.app().viewModel().autoTranscriptionQueue().snapshot(); };
        ASSERT_TRUE(waitUntil([&] { return queue().items.size() == 1; }, 30000));
        EXPECT_EQ(queue().items.first().recording.folderName, QStringLiteral("Planning"));
        ASSERT_TRUE(waitUntil([&] { return queue().items.first().state == AutoTranscriptionQueueState::completed; }, 60000));
        ASSERT_TRUE(waitUntil([&] { return server().calls.size() == 1; }));
        EXPECT_EQ(server().calls.first().summary, QStringLiteral("New recording ready"));
        // Later checks of the folder report nothing again. The window learns of a pass's scan once the pass is
        // over; of the next two it learns of, the second began after the pass that reported the meeting ended.
        const auto lastScan = [&] {
            const QList<RecordingSource> &sources = e2e.app().viewModel().recordings().recordingSources();
            const auto watched = std::ranges::find_if(sources, &RecordingSource::isWatching);
            return watched != sources.end() ? watched->lastScanAt : std::nullopt;
        };
        for (int pass = 0; pass < 2; ++pass) {
            const std::optional<QDateTime> before = lastScan();
            ASSERT_TRUE(waitUntil([&] { return lastScan() > before; }, 30000)) << "pass " << pass;
        }
        EXPECT_EQ(server().calls.size(), 1);
        EXPECT_EQ(queue().items.size(), 1);
    }

    void clickTheNotification()
    {
        server().emitActionInvoked(1, QStringLiteral("default"));
        EXPECT_TRUE(e2e.waitForTranscriptOf(QStringLiteral("Planning")));
        EXPECT_TRUE(QTest::qWaitForWindowActive(&e2e.window()));
    }

    MeetingFolders &folders() { return e2e.folders; }
    FakeNotificationServer &server() { return e2e.fixture.notificationServer; }

    EndToEndApplication e2e{std::chrono::milliseconds(100)};
    const QString inbox = folders().path(QStringLiteral("Inbox"));
    const QDateTime finished = QDateTime::currentDateTimeUtc().addSecs(-600);
};

TEST_F(WatchedFolderRoadTest, ANewMeetingInAWatchedFolderIsListedTranscribedNotifiedOnceAndOpenedFromItsNotification)
{
    e2e.start();
    ASSERT_NO_FATAL_FAILURE(importInbox());
    ASSERT_NO_FATAL_FAILURE(watchFromSettings());
    ASSERT_NO_FATAL_FAILURE(writeNewMeeting());
    ASSERT_NO_FATAL_FAILURE(seeItListedQueuedTranscribedAndNotifiedOnce());
    ASSERT_NO_FATAL_FAILURE(clickTheNotification());
}

} // namespace
