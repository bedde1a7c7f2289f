/*
 * Follows a click on a recording's notification from the fake server to the router that a window
 * would listen to. The notification service and the server talk over a private session bus, each
 * on its own connection, so a click arrives only while the event loop runs. The delegate between
 * them first calls the activation callback, then leaves the recording's ID in the router and emits
 * openWatchedRecording.
 */
#include "FakeNotificationServer.h"
#include "PrivateSessionBus.h"
#include "RecordingBuilders.h"
#include "app/QuorvaneAppDelegate.h"
#include "services/RecordingNotificationService.h"
#include "views/frame/WatchedRecordingNotificationRouter.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <functional>

namespace {

class QuorvaneAppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(server.isRegistered());
        // The router is shared by the whole process, so an ID left by an earlier test would
        // otherwise count as this one's.
        router.takePendingRecordingID();
    }

    // Posts the notification of a recording and answers the server's id for it.
    uint post(const MeetingRecording &recording)
    {
        EXPECT_TRUE(QCoro::waitFor(service.notifyNewRecording(recording, QStringLiteral("/meetings"))));
        // The number of calls so far serves as the id: the first notification posted has 1, the
        // second 2.
        return uint(server.calls.size());
    }

    PrivateSessionBus bus;
    FakeNotificationServer server{bus.connect(QStringLiteral("server"))};
    RecordingNotificationService service{bus.connect(QStringLiteral("application"))};
    WatchedRecordingNotificationRouter &router = WatchedRecordingNotificationRouter::shared();
    // What is waiting in the router at each step of a click.
    QString waiting() { return router.takePendingRecordingID().value_or(QStringLiteral("nothing")); }

    QStringList steps;
    int activations = 0;
    std::function<void()> onActivation = [this] { ++activations; };
    // The delegate calls onActivation through a lambda, so a test can put in another function
    // after the delegate is built.
    QuorvaneAppDelegate delegate{service, router, [this] { onActivation(); }};
    const MeetingRecording standup = recordingIn(QStringLiteral("/meetings/Standup"), {});
    const MeetingRecording review = recordingIn(QStringLiteral("/meetings/Review"), {});
};

TEST_F(QuorvaneAppDelegateTest, AClickBringsTheApplicationForwardThenLeavesTheRecordingAndPostsIt)
{
    const uint notification = post(standup);
    onActivation = [this] { steps.append(QStringLiteral("activated with ") + waiting() + QStringLiteral(" waiting")); };
    QSignalSpy posted(&router, &WatchedRecordingNotificationRouter::openWatchedRecording);
    // The slot runs within the emit, so it sees what the router holds at that very moment;
    // waiting() also takes it out.
    const QMetaObject::Connection window =
        QObject::connect(&router, &WatchedRecordingNotificationRouter::openWatchedRecording, &service, [this](const QString &) {
            steps.append(QStringLiteral("posted with ") + waiting() + QStringLiteral(" waiting"));
        });

    server.emitActionInvoked(notification, QStringLiteral("default"));

    ASSERT_TRUE(posted.wait(5000));
    QObject::disconnect(window);
    EXPECT_EQ(posted.first().first().toString(), standup.recordingID());
    EXPECT_EQ(steps, (QStringList{QStringLiteral("activated with nothing waiting"),
                                  QStringLiteral("posted with %1 waiting").arg(standup.recordingID())}));
}

TEST_F(QuorvaneAppDelegateTest, WithNoWindowToTakeThemOnlyTheLaterOfTwoClicksWaits)
{
    const uint first = post(standup);
    const uint second = post(review);
    QSignalSpy posted(&router, &WatchedRecordingNotificationRouter::openWatchedRecording);

    server.emitActionInvoked(first, QStringLiteral("default"));
    server.emitActionInvoked(second, QStringLiteral("default"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return posted.size() == 2; }, 5000));

    EXPECT_EQ(activations, 2);
    // The router holds one ID: Review replaced Standup, and taking it leaves nothing for the
    // second call.
    EXPECT_EQ(router.takePendingRecordingID(), review.recordingID());
    EXPECT_EQ(router.takePendingRecordingID(), std::nullopt);
}

} // namespace
