/*
 * Runs RecordingNotificationService against a fake notification server on a private D-Bus session
 * bus, so the desktop's own server plays no part. The service and the fake have separate
 * connections, and calls and signals really cross the bus between them. For posts, a test sets how
 * the fake answers, waits for the service's coroutine and reads the calls the fake recorded. For
 * clicks, signals are sent back over the bus and a spy counts which of them open a recording.
 */
#include "FakeNotificationServer.h"
#include "PrivateSessionBus.h"
#include "RecordingBuilders.h"
#include "services/RecordingNotificationService.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace {

class RecordingNotificationServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(server.isRegistered());
    }

    // The bus must stay the first member: the connections below are made from it, and members are
    // destroyed in reverse order, so it outlasts them.
    PrivateSessionBus bus;
    FakeNotificationServer server{bus.connect(QStringLiteral("server"))};
    // Kept as a member because the click test must later wait for deliveries to the very
    // connection the service listens on.
    QDBusConnection applicationConnection = bus.connect(QStringLiteral("application"));
    RecordingNotificationService service{applicationConnection};
    const MeetingRecording recording = recordingIn(QStringLiteral("/meetings/Standup"), {});
};

TEST_F(RecordingNotificationServiceTest, PostsTheNewRecordingWithADefaultActionAndTheSoundTheServerOffers)
{
    ASSERT_TRUE(QCoro::waitFor(service.notifyNewRecording(recording, QStringLiteral("/meetings"))));

    // Fatal because first() needs a list that is not empty.
    ASSERT_EQ(server.calls.size(), 1);
    const auto &call = server.calls.first();
    EXPECT_EQ(call.summary, QStringLiteral("New recording ready"));
    EXPECT_EQ(call.body, QStringLiteral("A stable recording was added to your Quorvane inbox."));
    // The notification protocol passes actions as a flat list of key and label pairs, so this is
    // one action, "default", with an empty label. In that protocol it stands for a click on the
    // notification itself.
    EXPECT_EQ(call.actions, (QStringList{QStringLiteral("default"), QString()}));
    // Zero asks the server for a new notification instead of replacing one.
    EXPECT_EQ(call.replacesID, 0u);
    EXPECT_EQ(call.hints, (QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("quorvane")},
                                       {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}}));
}

TEST_F(RecordingNotificationServiceTest, AsksForNoSoundWhereTheServerPlaysNoneAndReplacesItsOwnNotification)
{
    // Set before the first post, and without the "sound" capability, so the sound hint has to be
    // left out.
    server.capabilityList = {QStringLiteral("actions"), QStringLiteral("body")};
    ASSERT_TRUE(QCoro::waitFor(service.notifyNewRecording(recording, QStringLiteral("/meetings"))));
    ASSERT_TRUE(QCoro::waitFor(service.notifyNewRecording(recording, QStringLiteral("/meetings"))));

    ASSERT_EQ(server.calls.size(), 2);
    EXPECT_FALSE(server.calls[0].hints.contains(QStringLiteral("sound-name")));
    // The fake gave the first notification the number 1, and the second post hands it back.
    // Without it, notifications would pile up for one recording.
    EXPECT_EQ(server.calls[1].replacesID, 1u);
}

TEST_F(RecordingNotificationServiceTest, AnAnsweringServerGrantsPermissionAndARefusalIsAFailure)
{
    EXPECT_EQ(QCoro::waitFor(service.requestAuthorization()), Result<bool>(true));

    // The same service has just been granted permission, so this shows that an earlier success
    // does not hide a later refusal.
    server.failWith = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
    const auto permission = QCoro::waitFor(service.requestAuthorization());
    ASSERT_FALSE(permission);
    EXPECT_EQ(permission.error().message, QStringLiteral("The notification server refused the call."));
    const auto posted = QCoro::waitFor(service.notifyNewRecording(recording, QStringLiteral("/meetings")));
    ASSERT_FALSE(posted);
    // The refused post leaves no recorded call, and the permission requests post nothing either.
    EXPECT_TRUE(server.calls.isEmpty());
}

// A plain TEST, because the fixture would start a server. GoogleTest does not let TEST and TEST_F
// share a suite name, hence the different one.
TEST(RecordingNotificationService, WithNoServerOnTheBusBothOperationsFail)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    RecordingNotificationService service{bus.connect(QStringLiteral("lonely"))};
    EXPECT_FALSE(QCoro::waitFor(service.requestAuthorization()));
    EXPECT_FALSE(QCoro::waitFor(service.notifyNewRecording(recordingIn(QStringLiteral("/m"), {}), QStringLiteral("/"))));
}

TEST_F(RecordingNotificationServiceTest, OnlyTheServersClickOnOneOfOurNotificationsOpensItsRecording)
{
    ASSERT_TRUE(QCoro::waitFor(service.notifyNewRecording(recording, QStringLiteral("/meetings"))));
    // A spy records only what is emitted after its construction, so it has to exist before the
    // first click.
    QSignalSpy opened(&service, &RecordingNotificationService::openWatchedRecording);
    const QDBusConnection stranger = bus.connect(QStringLiteral("stranger"));

    // Four clicks, of which the last alone is valid. The first has the right number and key but
    // comes from another peer, the second names an unknown notification, and the third carries
    // another action key.
    FakeNotificationServer::emitActionInvokedFrom(stranger, 1, QStringLiteral("default"));
    server.emitActionInvoked(99, QStringLiteral("default"));
    server.emitActionInvoked(1, QStringLiteral("other"));
    server.emitActionInvoked(1, QStringLiteral("default"));

    ASSERT_TRUE(opened.wait(5000));
    // Signals from two peers have no order between them: the stranger's must have arrived too.
    ASSERT_TRUE(PrivateSessionBus::waitForDeliveries(stranger, applicationConnection));
    // The server's signals arrive in the order sent, so its two invalid clicks were handled before
    // the valid one. With the stranger's delivered as well, a count of one proves that the other
    // three were ignored.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first().toString(), recording.recordingID());
}

} // namespace
