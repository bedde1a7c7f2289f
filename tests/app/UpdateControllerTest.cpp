/*
 * Checks how the update controller turns a server's answer into one of three outcomes: a newer
 * version, up to date, or a failure with its reason. A check runs asynchronously and reports
 * through its finished signal, so the tests put a spy on that signal before they start one.
 * Checking is possible only after the controller is started and while no other check runs. Besides
 * plain answers, the tests cover feeds that are too large, too slow or malformed, and a server
 * that cannot be reached.
 */
#include "LocalHttpServer.h"
#include "app/UpdateController.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Kind = UpdateController::Outcome::Kind;

class UpdateControllerTest : public ::testing::Test {
protected:
    // Runs one whole check and returns its outcome. The expectations around the wait also prove
    // that a second check is barred while this one runs and allowed again afterwards.
    UpdateController::Outcome check()
    {
        QSignalSpy finished(&controller, &UpdateController::checkFinished);
        controller.checkForUpdates();
        EXPECT_FALSE(controller.canCheckForUpdates());
        EXPECT_TRUE(finished.wait(10000));
        EXPECT_TRUE(controller.canCheckForUpdates());
        // If no signal came within 10 seconds, a default outcome is returned, because taking the
        // first element of an empty spy would be invalid.
        return finished.isEmpty() ? UpdateController::Outcome{} : finished.first().first().value<UpdateController::Outcome>();
    }

    LocalHttpServer server;
    UpdateController controller{QVersionNumber(0, 3, 0), server.url("/latest.json")};
};

TEST_F(UpdateControllerTest, ANewerReleaseIsOfferedWithItsPage)
{
    server.respond("/latest.json", HttpResponse::ok(R"({"version": "0.4.1", "url": "https://example.org/0.4.1"})"));
    EXPECT_FALSE(controller.canCheckForUpdates());
    controller.start();
    ASSERT_TRUE(controller.canCheckForUpdates());

    const auto outcome = check();
    EXPECT_EQ(outcome.kind, Kind::newerVersion);
    EXPECT_EQ(outcome.version, QStringLiteral("0.4.1"));
    EXPECT_EQ(outcome.page, QUrl(QStringLiteral("https://example.org/0.4.1")));
}

TEST_F(UpdateControllerTest, TheSameOrAnOlderVersionIsUpToDate)
{
    controller.start();
    // With 0.3.0 installed, 0.3.0 is the equal case and 0.2.9 the nearest older one; neither may
    // be offered.
    for (const char *version : {"0.3.0", "0.2.9"}) {
        server.respond("/latest.json",
                       HttpResponse::ok(QByteArray(R"({"version": ")") + version + R"(", "url": "https://example.org"})"));
        EXPECT_EQ(check().kind, Kind::upToDate) << version;
    }
}

TEST_F(UpdateControllerTest, AServerErrorOrAnUnreadableFeedIsAFailureNeverUpToDate)
{
    controller.start();
    server.respond("/latest.json", HttpResponse::withStatus(503));
    const auto unavailable = check();
    EXPECT_EQ(unavailable.kind, Kind::failed);
    EXPECT_EQ(unavailable.failure, QStringLiteral("The update server answered with status 503."));

    // One feed is not JSON, one offers a newer version but with a file address as its page, and
    // one lacks the version. All three must end in the same failure, so the 9.0 is not offered
    // despite being higher than 0.3.0.
    for (const QByteArray &feed : {QByteArray("<html>"), QByteArray(R"({"version": "9.0", "url": "file:///bin/sh"})"),
                                   QByteArray(R"({"url": "https://example.org"})")}) {
        server.respond("/latest.json", HttpResponse::ok(feed));
        const auto unreadable = check();
        EXPECT_EQ(unreadable.kind, Kind::failed) << feed.toStdString();
        EXPECT_EQ(unreadable.failure, QStringLiteral("The update information could not be read."));
    }
}

TEST_F(UpdateControllerTest, AFeedLargerThanAFeedCanBeIsRefusedOnceTheLimitIsPassed)
{
    // The check's deadline is far beyond the wait: only the size can end these checks in time.
    const QByteArray feed = R"({"version": "0.4.1", "url": "https://example.org/0.4.1"})";
    constexpr qint64 limit = 64 * 1024;
    struct Case {
        const char *name;
        HttpResponse response;
        Kind kind;
    };
    // The feed is 56 bytes and the limit 65536, so the first case adds 65480 bytes and just
    // passes, while the second adds 65481 and fails. The last case sends no huge body: its
    // announced length alone must end the check, since the stalled connection would otherwise hold
    // it open.
    const Case cases[] = {
        {"exactly the limit", HttpResponse::ok(feed).continuingFor(limit - feed.size()), Kind::newerVersion},
        {"a byte more", HttpResponse::ok(feed).continuingFor(limit - feed.size() + 1), Kind::failed},
        {"a body without end", HttpResponse::ok(feed).continuingFor(std::nullopt), Kind::failed},
        {"a huge length announced", HttpResponse::ok(feed).announcing(4'000'000'000).stalling(), Kind::failed},
    };
    controller.start();
    for (const Case &testCase : cases) {
        server.respond("/latest.json", testCase.response);
        QElapsedTimer timer;
        timer.start();
        const auto result = check();
        EXPECT_EQ(result.kind, testCase.kind) << testCase.name;
        // The helper would wait up to 10 seconds, so this tighter bound is what shows that a check
        // ended early.
        EXPECT_LT(timer.elapsed(), 5000) << testCase.name;
        if (testCase.kind == Kind::failed) {
            EXPECT_EQ(result.failure, QStringLiteral("The update information could not be read.")) << testCase.name;
        }
    }
}

TEST_F(UpdateControllerTest, ACheckEndsAtItsDeadlineHoweverSteadilyTheFeedTrickles)
{
    // A separate controller is needed because the deadline is set at construction; the fixture's
    // own keeps its default.
    UpdateController hurried(QVersionNumber(0, 3, 0), server.url("/latest.json"), std::chrono::milliseconds(500));
    hurried.start();
    // A byte every 100 ms: the connection is never idle for long, and the whole feed would take over 5 s.
    server.respond("/latest.json",
                   HttpResponse::ok(R"({"version": "0.4.1", "url": "https://example.org/0.4.1"})").trickling(100));
    QSignalSpy finished(&hurried, &UpdateController::checkFinished);
    QElapsedTimer timer;
    timer.start();
    hurried.checkForUpdates();
    ASSERT_TRUE(finished.wait(10000));
    // The 56 bytes take about 5.6 seconds to arrive, so ending below 4 seconds means the 500 ms
    // deadline cut the check off before the feed was complete.
    EXPECT_LT(timer.elapsed(), 4000);
    const auto outcome = finished.first().first().value<UpdateController::Outcome>();
    EXPECT_EQ(outcome.kind, Kind::failed);
    EXPECT_EQ(outcome.failure, QStringLiteral("The update server did not answer in time."));
    EXPECT_TRUE(hurried.canCheckForUpdates());
}

TEST(UpdateController, NoServerIsAFailureWithTheNetworksReason)
{
    // Nothing is expected to listen on this local port, so the connection fails without leaving
    // the machine.
    UpdateController controller(QVersionNumber(0, 3, 0), QUrl(QStringLiteral("http://127.0.0.1:9/latest.json")));
    controller.start();
    QSignalSpy finished(&controller, &UpdateController::checkFinished);
    controller.checkForUpdates();
    ASSERT_TRUE(finished.wait(10000));
    const auto outcome = finished.first().first().value<UpdateController::Outcome>();
    EXPECT_EQ(outcome.kind, Kind::failed);
    // The wording comes from the network layer and can differ between systems, so only its
    // presence is checked.
    EXPECT_FALSE(outcome.failure.isEmpty());
}

} // namespace
