// The archive health controller built alone, with only what it is built on: a real inspector over an empty
// archive folder and the status line it reports to.

#include "FakePlatformPort.h"
#include "services/ArchiveHealthInspector.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/StatusAlertsController.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace {

class ArchiveHealthControllerTest : public ::testing::Test {
protected:
    QTemporaryDir archive;
    StatusAlertsController statusAlerts;
    ArchiveHealthController health{std::make_shared<ArchiveHealthInspector>(archive.path()), statusAlerts,
                                   std::make_shared<FakePlatformPort>()};
};

// Until the workspace wires the question in, no transcript opened from an archive list shows, so the outcome
// takes the status line; once one shows, it keeps its own line.
TEST_F(ArchiveHealthControllerTest, AnInspectionReportsOnTheStatusLineUnlessAnOpenedTranscriptKeepsIt)
{
    ASSERT_TRUE(archive.isValid());
    QSignalSpy refreshing(&health, &ArchiveHealthController::isRefreshingChanged);

    QCoro::waitFor(health.refresh());

    EXPECT_EQ(refreshing.size(), 2);
    EXPECT_FALSE(health.isRefreshing());
    EXPECT_TRUE(health.snapshot().items.isEmpty());
    EXPECT_EQ(statusAlerts.statusText(), QStringLiteral("No saved transcript records found"));

    statusAlerts.setStatusText(QStringLiteral("Saved transcript opened"));
    health.setShowsOpenedTranscript([] { return true; });
    QCoro::waitFor(health.refresh());
    EXPECT_EQ(refreshing.size(), 4);
    EXPECT_EQ(statusAlerts.statusText(), QStringLiteral("Saved transcript opened"));
}

// A refresh after a change made elsewhere (media relinked from the Review inspector) keeps what that change
// said: "3 archive items inspected" would tell of nothing the user asked for.
TEST_F(ArchiveHealthControllerTest, AQuietRefreshLeavesTheStatusLineToTheChangeThatAskedForIt)
{
    ASSERT_TRUE(archive.isValid());
    statusAlerts.setStatusText(QStringLiteral("Review media relinked"));
    QSignalSpy refreshing(&health, &ArchiveHealthController::isRefreshingChanged);
    // Utility work yields the processor to everything else: on a loaded machine it may take a while.
    health.refreshQuietlyInBackground();
    ASSERT_TRUE(health.isRefreshing());
    ASSERT_TRUE(refreshing.wait(60000));
    ASSERT_FALSE(health.isRefreshing());
    EXPECT_EQ(statusAlerts.statusText(), QStringLiteral("Review media relinked"));

    // The health screen's own refresh reports again.
    health.refreshInBackground();
    ASSERT_TRUE(refreshing.wait(60000));
    ASSERT_FALSE(health.isRefreshing());
    EXPECT_EQ(statusAlerts.statusText(), QStringLiteral("No saved transcript records found"));
}

} // namespace
