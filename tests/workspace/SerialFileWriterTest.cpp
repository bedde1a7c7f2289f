// The writer that saves typed text off the window's thread: a reader can wait for its writes without the window
// waiting.

#include "EventLoopWaiting.h"
#include "ThrownExceptions.h"
#include "workspace/SerialFileWrite.h"
#include "workspace/SerialFileWriter.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>

namespace {

// The writes in the order they ran on the writer's thread, and their outcomes in the order they were handled.
struct WriteLog {
    std::mutex lock;
    QStringList written;
    QStringList handled;

    SerialFileWrite write(const QString &name, QSemaphore *held = nullptr)
    {
        return SerialFileWrite(
            [this, name, held] {
                if (held)
                    held->acquire();
                const std::lock_guard locked(lock);
                written.append(name);
            },
            [this, name](const VoidResult &) { handled.append(name); });
    }

    QStringList writtenSoFar()
    {
        const std::lock_guard locked(lock);
        return written;
    }
};

} // namespace

TEST(SerialFileWriter, WhenWrittenFinishesAfterEveryWriteAskedForWithoutTheCallerWaiting)
{
    WriteLog log;
    // Long enough that only the flush of `whenWritten` can start the waiting write within the test.
    SerialFileWriter writer(std::chrono::hours(1));
    QSemaphore held;
    writer.schedule(QStringLiteral("a"), log.write(QStringLiteral("first"), &held));
    writer.flush();
    writer.schedule(QStringLiteral("a"), log.write(QStringLiteral("second")));

    QElapsedTimer asking;
    asking.start();
    const QFuture<void> written = writer.whenWritten();
    EXPECT_LT(asking.elapsed(), 1000) << "the caller waited for the held write";
    EXPECT_FALSE(written.isFinished());
    EXPECT_TRUE(log.writtenSoFar().isEmpty());

    held.release();
    ASSERT_TRUE(waitUntil([&] { return written.isFinished(); }));
    EXPECT_EQ(log.writtenSoFar(), QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(log.handled, QStringList({QStringLiteral("first"), QStringLiteral("second")}))
        << "finished before the outcomes were handled";

    // With nothing to write, there is nothing to wait for.
    EXPECT_TRUE(writer.whenWritten().isFinished());
}

TEST(SerialFileWriter, AWriterThatGoesLetsItsWaitersGoOn)
{
    WriteLog log;
    QFuture<void> written;
    {
        SerialFileWriter writer(std::chrono::hours(1));
        writer.schedule(QStringLiteral("a"), log.write(QStringLiteral("last")));
        written = writer.whenWritten();
    }
    EXPECT_TRUE(written.isFinished());
    EXPECT_FALSE(written.isCanceled());
    EXPECT_EQ(log.writtenSoFar(), QStringList({QStringLiteral("last")}));
}

// Only a write of the same file, asked for while it waits last, replaces a waiting write: the last text of a
// transcript left behind, or a write kept for its outcome, is written whatever is typed after it.
TEST(SerialFileWriter, OnlyAWriteOfTheSameFileReplacesTheLastWaitingOne)
{
    WriteLog log;
    SerialFileWriter writer(std::chrono::hours(1));
    QSemaphore held;
    writer.scheduleKept(log.write(QStringLiteral("running"), &held));
    writer.schedule(QStringLiteral("a"), log.write(QStringLiteral("a typed")));
    writer.schedule(QStringLiteral("a"), log.write(QStringLiteral("a typed more")));
    // Left: flushed, and waiting behind the running write.
    writer.flush();
    writer.schedule(QStringLiteral("b"), log.write(QStringLiteral("b typed")));
    writer.scheduleKept(log.write(QStringLiteral("b kept")));
    writer.schedule(QStringLiteral("b"), log.write(QStringLiteral("b typed after")));
    writer.schedule(QStringLiteral("a"), log.write(QStringLiteral("a again")));

    held.release();
    writer.finishAll();

    const QStringList expected = {QStringLiteral("running"), QStringLiteral("a typed more"), QStringLiteral("b typed"),
                                  QStringLiteral("b kept"),  QStringLiteral("b typed after"), QStringLiteral("a again")};
    EXPECT_EQ(log.writtenSoFar(), expected);
    EXPECT_EQ(log.handled, expected);
}

TEST(SerialFileWriter, AKeptWriteStartsAtOnceAfterTheWritesBeforeIt)
{
    WriteLog log;
    SerialFileWriter writer(std::chrono::hours(1));
    writer.schedule(QStringLiteral("a"), log.write(QStringLiteral("typed")));
    writer.scheduleKept(log.write(QStringLiteral("kept")));

    ASSERT_TRUE(waitUntil([&] { return log.handled.size() == 2; }));
    EXPECT_EQ(log.writtenSoFar(), QStringList({QStringLiteral("typed"), QStringLiteral("kept")}));
}

TEST(SerialFileWriter, AWriterThatGoesWritesEveryWaitingWriteInOrder)
{
    WriteLog log;
    {
        SerialFileWriter writer(std::chrono::hours(1));
        writer.schedule(QStringLiteral("a"), log.write(QStringLiteral("a")));
        writer.flush();
        writer.schedule(QStringLiteral("b"), log.write(QStringLiteral("b")));
    }
    EXPECT_EQ(log.writtenSoFar(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
}

// A write that throws (out of memory, a broken invariant, anything) ends neither the process nor the writes after
// it: its outcome is the failure, told in words, and whoever waits for the writes goes on.
TEST(SerialFileWriter, AWriteThatThrowsHasItsFailureAsItsOutcomeAndTheWritesAfterItRun)
{
    for (const ThrownException &testCase : thrownExceptions()) {
        SCOPED_TRACE(testCase.name);
        WriteLog log;
        std::optional<VoidResult> outcome;
        SerialFileWriter writer(std::chrono::hours(1));
        writer.scheduleKept(SerialFileWrite(testCase.raise, [&](const VoidResult &written) { outcome = written; }));
        writer.scheduleKept(log.write(QStringLiteral("after")));
        const QFuture<void> written = writer.whenWritten();

        ASSERT_TRUE(waitUntil([&] { return written.isFinished(); }));
        ASSERT_TRUE(outcome);
        ASSERT_FALSE(*outcome);
        EXPECT_EQ(outcome->error().message, testCase.message);
        EXPECT_EQ(log.handled, QStringList{QStringLiteral("after")});
    }
}
