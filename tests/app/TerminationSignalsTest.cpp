/*
 * Sends termination signals to its own process in two rounds. While a TerminationSignals exists,
 * each must arrive as a Qt signal that names it and its sender; once that object is destroyed, the
 * handlers installed before it must be called again. The counter tells the rounds apart: 0 after
 * the first, one for each handled signal after the second.
 */
#include "app/TerminationSignals.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <utility>

#include <unistd.h>

namespace {

volatile sig_atomic_t earlierHandlerCalls = 0;

void earlierHandler(int)
{
    earlierHandlerCalls = earlierHandlerCalls + 1;
}

TEST(TerminationSignals, EachSignalReachesTheMainThreadAndTheEarlierHandlersReturnAfterwards)
{
    // With the default action instead, the second round would end the test process.
    for (const int signalNumber : TerminationSignals::handledSignals)
        std::signal(signalNumber, earlierHandler);

    {
        TerminationSignals termination;
        QSignalSpy received(&termination, &TerminationSignals::received);
        QFile command(QStringLiteral("/proc/self/comm"));
        ASSERT_TRUE(command.open(QIODevice::ReadOnly));
        const QString sender = QStringLiteral(" from process %1 (%2)")
                                   .arg(::getpid())
                                   .arg(QString::fromLocal8Bit(command.readAll().trimmed()));
        for (const auto &[signalNumber, name] : {std::pair(SIGTERM, "SIGTERM"), std::pair(SIGINT, "SIGINT"),
                                                 std::pair(SIGHUP, "SIGHUP")}) {
            // Cleared each time, so that first() is the signal just sent.
            received.clear();
            ASSERT_EQ(::kill(::getpid(), signalNumber), 0);
            ASSERT_TRUE(received.wait(5000)) << name;
            // Says who sent it, so that an ending nobody asked for can be traced.
            EXPECT_EQ(received.first().first().toString(), QLatin1String(name) + sender);
        }
        EXPECT_EQ(earlierHandlerCalls, 0);
    }

    for (const int signalNumber : TerminationSignals::handledSignals)
        ASSERT_EQ(::kill(::getpid(), signalNumber), 0);
    // Another thread may take a signal sent to the process, a moment later.
    EXPECT_TRUE(QTest::qWaitFor([] { return earlierHandlerCalls == int(TerminationSignals::handledSignals.size()); }, 5000));
    // Later tests in this process get the default action back.
    for (const int signalNumber : TerminationSignals::handledSignals)
        std::signal(signalNumber, SIG_DFL);
}

} // namespace
