#include "LocalHttpServer.h"
#include "UpdateController.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Kind = UpdateController::Outcome::Kind;

class UpdateControllerTest : public ::testing::Test {
protected:
    UpdateController::Outcome check()
    {
        QSignalSpy finished(&controller, &UpdateController::checkFinished);
        controller.checkForUpdates();
        EXPECT_FALSE(controller.canCheckForUpdates());
        EXPECT_TRUE(finished.wait(10000));
        EXPECT_TRUE(controller.canCheckForUpdates());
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

    for (const QByteArray &feed : {QByteArray("<html>"), QByteArray(R"({"version": "9.0", "url": "file:///bin/sh"})"),
                                   QByteArray(R"({"url": "https://example.org"})")}) {
        server.respond("/latest.json", HttpResponse::ok(feed));
        const auto unreadable = check();
        EXPECT_EQ(unreadable.kind, Kind::failed) << feed.toStdString();
        EXPECT_EQ(unreadable.failure, QStringLiteral("The update information could not be read."));
    }
}

TEST(UpdateController, NoServerIsAFailureWithTheNetworksReason)
{
    UpdateController controller(QVersionNumber(0, 3, 0), QUrl(QStringLiteral("http://127.0.0.1:9/latest.json")));
    controller.start();
    QSignalSpy finished(&controller, &UpdateController::checkFinished);
    controller.checkForUpdates();
    ASSERT_TRUE(finished.wait(10000));
    const auto outcome = finished.first().first().value<UpdateController::Outcome>();
    EXPECT_EQ(outcome.kind, Kind::failed);
    EXPECT_FALSE(outcome.failure.isEmpty());
}

} // namespace
