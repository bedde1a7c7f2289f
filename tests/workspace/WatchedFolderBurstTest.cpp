// A watched folder that holds or receives meetings by the thousand, with the real notification service on a
// private D-Bus and a notification server of the test's own: the window must stay responsive, and the desktop
// must not be flooded.

#include "EventLoopWaiting.h"
#include "FakeNotificationServer.h"
#include "FakeRecordingNotifications.h"
#include "MainThreadWatchdog.h"
#include "PrivateSessionBus.h"
#include "WatchedInboxTest.h"
#include "services/RecordingNotificationService.h"
#include "services/RecordingSourceStore.h"
#include "services/TranscriptStore.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/RecordingsController.h"
#include "workspace/WorkspaceCollaborators.h"

#include <QSignalSpy>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>

namespace {

// The window should never stop answering for more than 50 ms while a watched folder takes in a burst of
// meetings; on a quiet machine these passes stay under that. The test allows ten times as much, for a machine
// busy with other work and a build without optimisation: a pass that wrote the index once per meeting on the
// window's thread held it for many seconds.
constexpr qint64 responsiveMilliseconds = 10 * 50;
constexpr int burst = 1500;

class WatchedFolderBurstTest : public WatchedInboxTest {
protected:
    WatchedFolderBurstTest()
    {
        WorkspaceCollaborators live = collaborators();
        live.recordingNotificationService = notifications;
        rebuild(std::move(live));
    }

    QDateTime longAgo() const { return fixture.now.addSecs(-600); }

    // `count` finished meetings in the folder, named from `first` on, as a meeting tool leaves them.
    QStringList arriveMany(const QString &folder, int first, int count) const
    {
        QStringList meetings;
        for (int number = first; number < first + count; ++number)
            meetings.append(arrive(folder, QStringLiteral("Meeting %1").arg(number, 4, 10, QLatin1Char('0')), longAgo()));
        return meetings;
    }

    qsizetype listedCount() const { return workspace->recordings().userRecordingChoices().size(); }

    qsizetype discoveredCount() const
    {
        const Result<RecordingIndex> index = workspace->store().recordingIndex().loadRecordingIndex();
        return index ? std::ranges::count_if(*index, [](const RecordingIndexEntry &entry) {
            return entry.discoveredAt.has_value();
        }) : -1;
    }

    void turnNotificationsOn()
    {
        QCoro::waitFor(workspace->watching().setWatchedRecordingNotifications(true, inbox));
        ASSERT_TRUE(stored(inbox).notificationsEnabled) << "the notification server answers";
    }

    PrivateSessionBus bus;
    FakeNotificationServer server{bus.connect(QStringLiteral("server"))};
    std::shared_ptr<RecordingNotificationService> notifications =
        std::make_shared<RecordingNotificationService>(bus.connect(QStringLiteral("application")));
};

} // namespace

TEST_F(WatchedFolderBurstTest, AFolderWatchedWithoutABaselineListsWhatItHoldsAndAnnouncesOnlyLaterArrivalsAsOne)
{
    ASSERT_TRUE(server.isRegistered());
    arriveMany(inbox, 0, burst);
    // As a folder stored as watched that no pass has looked at yet stands when the application starts.
    sourceStore().add(inbox);
    RecordingSource watched = stored(inbox);
    watched.isWatching = true;
    watched.notificationsEnabled = true;
    sourceStore().update(watched);
    WorkspaceCollaborators live = collaborators();
    live.recordingNotificationService = notifications;
    rebuild(std::move(live));

    pass();
    EXPECT_EQ(listedCount(), burst) << "listed as an import lists them";
    pass();
    pass();
    EXPECT_TRUE(server.calls.isEmpty());
    EXPECT_EQ(workspace->watching().watchedRecordingNotice(), std::nullopt);
    EXPECT_EQ(discoveredCount(), 0);

    const QStringList later = arriveMany(inbox, burst, 3);
    pass();
    pass();
    ASSERT_EQ(server.calls.size(), 1);
    EXPECT_EQ(server.calls[0].summary, QStringLiteral("3 new recordings"));
    EXPECT_EQ(server.calls[0].body, QStringLiteral("3 stable recordings were added to your Quorvane inbox."));
    EXPECT_EQ(workspace->watching().watchedRecordingNotice(),
              QStringLiteral("3 completed recordings added to the inbox"));
    EXPECT_EQ(listedCount(), burst + 3);

    // A click on it opens the first of them.
    QSignalSpy clicked(notifications.get(), &RecordingNotificationService::openWatchedRecording);
    server.emitActionInvoked(1, QStringLiteral("default"));
    ASSERT_TRUE(clicked.wait(5000));
    EXPECT_EQ(clicked.first().first().toString(), parsed(later.first()).recordingID());
}

TEST_F(WatchedFolderBurstTest, ABurstOfNewMeetingsIsTakenInWithoutHoldingTheWindow)
{
    arriveMany(inbox, 0, 1);
    watch(inbox);
    turnNotificationsOn();
    arriveMany(inbox, 1, burst);

    const MainThreadWatchdog watchdog;
    pass();
    pass();
    EXPECT_LE(watchdog.longestGapMilliseconds(), responsiveMilliseconds);

    EXPECT_EQ(workspace->watching().watchedRecordingNotice(),
              QStringLiteral("1500 completed recordings added to the inbox"));
    EXPECT_EQ(discoveredCount(), burst);
    EXPECT_EQ(listedCount(), burst + 1);
    ASSERT_EQ(server.calls.size(), 1);
    EXPECT_EQ(server.calls[0].summary, QStringLiteral("1500 new recordings"));
}

TEST_F(WatchedFolderBurstTest, MeetingsThatArrivedWhileTheApplicationWasClosedAreTakenInWithoutHoldingTheWindow)
{
    arriveMany(inbox, 0, 1);
    watch(inbox);
    turnNotificationsOn();
    workspace.reset();
    arriveMany(inbox, 1, burst + 1);

    WorkspaceCollaborators live = collaborators();
    live.recordingNotificationService = notifications;
    rebuild(std::move(live));
    const MainThreadWatchdog watchdog;
    // As the main window starts the application's work when it first appears.
    QCoro::waitFor(workspace->recordingImport().loadRememberedRecordingSourcesInBackground(false));
    pass();
    pass();
    EXPECT_LE(watchdog.longestGapMilliseconds(), responsiveMilliseconds);

    EXPECT_EQ(discoveredCount(), burst + 1);
    EXPECT_EQ(listedCount(), burst + 2);
    ASSERT_EQ(server.calls.size(), 1);
    EXPECT_EQ(server.calls[0].summary, QStringLiteral("1501 new recordings"));
}
