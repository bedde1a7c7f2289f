#include "app/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

#include <unistd.h>

namespace {

volatile sig_atomic_t earlierHandlerCalls = 0;

void earlierHandler(int)
{
    earlierHandlerCalls = earlierHandlerCalls + 1;
}

TEST(TerminationSignals, EachSignalReachesTheMainThreadAndTheEarlierHandlersReturnAfterwards)
{
    for (const int signalNumber : TerminationSignals::handledSignals)
        std::signal(signalNumber, earlierHandler);

    {
        TerminationSignals termination;
        QSignalSpy received(&termination, &TerminationSignals::received);
        for (const int signalNumber : TerminationSignals::handledSignals) {
            received.clear();
            ASSERT_EQ(::kill(::getpid(), signalNumber), 0);
            EXPECT_TRUE(received.wait(5000)) << signalNumber;
        }
        EXPECT_EQ(earlierHandlerCalls, 0);
    }

    for (const int signalNumber : TerminationSignals::handledSignals)
        ASSERT_EQ(::kill(::getpid(), signalNumber), 0);
    // Another thread may take a signal sent to the process, a moment later.
    EXPECT_TRUE(QTest::qWaitFor([] { return earlierHandlerCalls == int(TerminationSignals::handledSignals.size()); }, 5000));
    for (const int signalNumber : TerminationSignals::handledSignals)
        std::signal(signalNumber, SIG_DFL);
}

} // namespace
