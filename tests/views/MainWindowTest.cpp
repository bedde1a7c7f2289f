#include "BackgroundWorkWaiting.h"
#include "EventLoopWaiting.h"
#include "MeetingFolders.h"
#include "QStringPrinting.h"
#include "WorkspaceTest.h"
#include "services/RecordingFolderParser.h"
#include "services/RecordingSourceStore.h"
#include "views/frame/MainWindow.h"
#include "views/frame/WatchedRecordingNotificationRouter.h"
#include "views/widgets/FocusRing.h"
#include "workspace/RecordingsController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <algorithm>

namespace {

// A window over a view model that remembers one folder with two meetings.
class MainWindowTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        router.takePendingRecordingID();
        const QDateTime monday(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        folders.meeting(QStringLiteral("Meetings/Standup"), monday);
        folders.meeting(QStringLiteral("Meetings/Review"), monday.addDays(1));
        RecordingSourceStore(fixture.whisper.settings).add(folders.path(QStringLiteral("Meetings")));
        const auto parsed = RecordingFolderParser().recordings(folders.path(QStringLiteral("Meetings")));
        ASSERT_TRUE(parsed && parsed->size() == 2);
        review = parsed->at(0);
        standup = parsed->at(1);
        ASSERT_EQ(standup.folderName, QStringLiteral("Standup"));
    }

    std::optional<QString> openRecordingID() const
    {
        return viewModel->recordings().recording() ? std::optional(viewModel->recordings().recording()->recordingID())
                                                   : std::nullopt;
    }

    WatchedRecordingNotificationRouter &router = WatchedRecordingNotificationRouter::shared();
    MeetingFolders folders;
    MeetingRecording standup;
    MeetingRecording review;
};

TEST_F(MainWindowTest, TheWorkspaceStartsWhenTheWindowFirstAppearsNotWhenItIsMade)
{
    MainWindow window(*viewModel);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvane"));
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_TRUE(viewModel->recordings().recordingChoices().isEmpty());

    window.show();
    EXPECT_TRUE(waitUntil([&] { return viewModel->recordings().recordingChoices().size() == 2; }));
}

TEST_F(MainWindowTest, TheFirstSizeAndTheSmallestSizeFitTheScreen)
{
    // The window manager's frame comes off the screen: on an 800x600 screen, with its title bar, the whole
    // window fits and so does its smallest size.
    const QMargins titleBar(0, 30, 0, 0);
    const struct {
        QSize available;
        QMargins frame;
        QSize first;
        QSize minimum;
    } screens[] = {
        {QSize(1920, 1050), titleBar, QSize(960, 720), QSize(720, 540)},
        {QSize(800, 600), titleBar, QSize(800, 570), QSize(720, 540)},
        {QSize(800, 600), QMargins(4, 40, 4, 4), QSize(792, 556), QSize(720, 540)},
        {QSize(640, 450), titleBar, QSize(640, 420), QSize(640, 420)},
    };
    for (const auto &screen : screens) {
        const MainWindow::WindowSizes sizes = MainWindow::windowSizes(screen.available, screen.frame);
        EXPECT_EQ(sizes.first, screen.first) << screen.available.width() << 'x' << screen.available.height();
        EXPECT_EQ(sizes.minimum, screen.minimum) << screen.available.width() << 'x' << screen.available.height();
        EXPECT_LE(sizes.first.height() + screen.frame.top() + screen.frame.bottom(), screen.available.height());
    }

    // The offscreen screen is 800 pixels wide, narrower than the window would like to be.
    QSettings().remove(QStringLiteral("MainWindow"));
    MainWindow window(*viewModel);
    const QSize available = window.screen()->availableGeometry().size();
    ASSERT_LT(available.width(), MainWindow::firstWindowSize.width());
    EXPECT_EQ(window.size(), MainWindow::firstWindowSize.boundedTo(available.shrunkBy(MainWindow::assumedFrame)));
    window.show();
    window.resize(400, 300);
    EXPECT_EQ(window.size(), MainWindow::minimumWindowSize);
}

// A size and place kept from a larger screen, or from one the window stood beside: the window comes back whole
// on the screen it opens on, title bar and all, at no more than the screen's size.
TEST_F(MainWindowTest, AGeometryKeptFromALargerScreenComesBackOnThisOne)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char *name;
        QRect kept;
    } cases[] = {
        {"beyond the right edge", QRect(available.right() - 600, 60, 720, 540)},
        {"above the top and beyond the bottom", QRect(20, -10, 720, available.height())},
        {"larger than the screen", QRect(-200, 40, available.width() + 300, available.height() + 100)},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QWidget elsewhere;
        elsewhere.setGeometry(testCase.kept);
        QSettings().setValue(QStringLiteral("MainWindow/geometry"), elsewhere.saveGeometry());

        MainWindow window(*viewModel);
        window.show();
        const QRect framed = window.geometry().marginsAdded(MainWindow::assumedFrame);
        EXPECT_TRUE(available.contains(framed))
            << framed.x() << ',' << framed.y() << ' ' << framed.width() << 'x' << framed.height();
        EXPECT_GE(window.width(), window.minimumWidth());
    }
}

// The window opens with the keyboard where a person starts, the list of recordings listed after it appeared, and
// with no ring around it: a ring shows once the keyboard is moved by Tab, and goes with a click.
TEST_F(MainWindowTest, TheKeyboardStartsInTheListAndItsRingShowsOnlyOnceTheKeyboardMovesIt)
{
    MainWindow window(*viewModel);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(waitUntil([&] { return viewModel->recordings().recordingChoices().size() == 2; }));
    const auto ringShown = [&] {
        const QList<FocusRing *> rings = window.findChildren<FocusRing *>();
        return std::ranges::any_of(rings, [](const FocusRing *ring) { return ring->isVisible(); });
    };
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<QListView *>(QApplication::focusWidget()) != nullptr; }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    EXPECT_FALSE(ringShown());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(ringShown());

    const QList<QLabel *> labels = window.findChildren<QLabel *>();
    const auto label = std::ranges::find_if(labels, [](const QLabel *shown) { return shown->isVisible(); });
    ASSERT_NE(label, labels.end());
    QTest::mouseClick(*label, Qt::LeftButton);
    EXPECT_FALSE(ringShown());
}

TEST_F(MainWindowTest, OfTwoClicksBeforeTheWindowAppearsOnlyTheLaterIsOpenedWhenItDoes)
{
    router.setPendingRecordingID(standup.recordingID());
    router.setPendingRecordingID(review.recordingID());

    MainWindow window(*viewModel);
    window.show();

    // Nothing is listed at the first appearance: the recording opens once the reload lists it.
    EXPECT_TRUE(waitUntil([&] { return openRecordingID() == review.recordingID(); }));
    EXPECT_EQ(router.takePendingRecordingID(), std::nullopt);
}

TEST_F(MainWindowTest, AClickWhileTheWindowIsOpenOpensItsRecordingAtOnceAndEmptiesTheSlot)
{
    MainWindow window(*viewModel);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return viewModel->recordings().recordingChoices().size() == 2; }));

    router.setPendingRecordingID(standup.recordingID());
    router.post(standup.recordingID());

    EXPECT_EQ(openRecordingID(), standup.recordingID());
    EXPECT_EQ(router.takePendingRecordingID(), std::nullopt);
}

} // namespace
