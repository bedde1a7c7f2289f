#include "workspace/BackgroundWork.h"

#include "EventLoopWaiting.h"
#include "ThrownExceptions.h"
#include "workspace/OpeningThreadPool.h"
#include "workspace/SerialBackgroundWork.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <qcoro/qcorotask.h>

namespace {

// Says on which thread the last copy of the value that holds it went.
struct FreeingWitness {
    std::atomic<QThread *> *freedOn;
    ~FreeingWitness() { freedOn->store(QThread::currentThread()); }
};

struct WitnessedResult {
    std::shared_ptr<FreeingWitness> witness;
};

// A large result is freed where its last copy goes: taken out of its future, the caller's copy is the last one,
// and the caller hands it to a worker rather than free it on the window's thread.
TEST(BackgroundWork, ATakenResultIsTheCallersAloneAndAReleasedOneIsFreedOnAWorker)
{
    std::atomic<QThread *> freedOn = nullptr;
    QFuture<Result<WitnessedResult>> work = runInBackground(BackgroundPriority::userInitiated, [&freedOn] {
        return WitnessedResult{std::make_shared<FreeingWitness>(&freedOn)};
    });
    // A copy of the future, as the watcher that wakes the awaiting coroutine keeps one until later.
    const QFuture<Result<WitnessedResult>> watched = work;
    Result<WitnessedResult> taken = QCoro::waitFor(takeResult(work));
    ASSERT_TRUE(taken && taken->witness);
    EXPECT_EQ(taken->witness.use_count(), 1) << "the future still holds the result";
    EXPECT_EQ(watched.resultCount(), 0);

    releaseInBackground(std::move(taken));
    const QDeadlineTimer deadline(10'000);
    while (!freedOn.load() && !deadline.hasExpired())
        QThread::msleep(1);
    ASSERT_NE(freedOn.load(), nullptr) << "never freed";
    EXPECT_NE(freedOn.load(), QCoreApplication::instance()->thread());
}

// Work that ended before its answer was awaited, as a quick worker's does on a busy machine, answers from the event
// loop all the same: whoever started it still sees it running when the call that started it returns.
TEST(BackgroundWork, AResultTakenFromTheEventLoopWaitsForTheLoopEvenWhenTheWorkEndedFirst)
{
    QFuture<Result<int>> ended = runInBackground(BackgroundPriority::utility, [] { return 7; });
    ended.waitForFinished();
    QCoro::Task<Result<int>> taking = takeResultFromEventLoop(ended);
    EXPECT_FALSE(taking.isReady()) << "answered inside the call that awaited it";
    EXPECT_EQ(QCoro::waitFor(taking), Result<int>(7));
    EXPECT_EQ(ended.resultCount(), 0) << "the future still holds the result";
}

// A result comes back to its context on the context's thread; a context that went while the work ran gets
// nothing, and nothing touches it (the crash a window closed during a lookup used to end in).
TEST(BackgroundWork, AResultReachesItsContextOnlyWhileTheContextLives)
{
    QThread *handledOn = nullptr;
    int handled = 0;
    auto living = std::make_unique<QObject>();
    thenInContext(runInBackground(BackgroundPriority::userInitiated, [] { return 42; }), living.get(),
                  [&](const Result<int> &answer) {
                      handledOn = QThread::currentThread();
                      handled = answer.value_or(-1);
                  });
    ASSERT_TRUE(waitUntil([&] { return handled != 0; }));
    EXPECT_EQ(handled, 42);
    EXPECT_EQ(handledOn, QThread::currentThread());

    // Contexts that go just as their work ends, many times over, so that the worker's last look at its context
    // meets the context's destruction.
    std::atomic<int> calledAfterItWent = 0;
    QList<QFuture<Result<int>>> works;
    for (int round = 0; round < 3000; ++round) {
        auto going = std::make_unique<QObject>();
        works.append(runInBackground(BackgroundPriority::userInitiated, [round] { return round; }));
        thenInContext(works.last(), going.get(), [&](const Result<int> &) { ++calledAfterItWent; });
        if (round % 2)
            QThread::yieldCurrentThread();
    }
    for (QFuture<Result<int>> &work : works)
        work.waitForFinished();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calledAfterItWent, 0);
}

// Whatever work throws on a worker (memory running out, a standard exception, anything at all) comes back as the
// failure its answer carries, in words the user can read: the process goes on, and so does whoever waits for it.
TEST(BackgroundWork, WorkThatThrowsAnswersWithItsFailureOnEveryKindOfWorker)
{
    const auto expectFailure = [](const auto &answer, const QString &message) {
        ASSERT_FALSE(answer);
        EXPECT_TRUE(isThrownFailure(answer.error()));
        EXPECT_EQ(answer.error().message, message);
    };
    for (const ThrownException &testCase : thrownExceptions()) {
        SCOPED_TRACE(testCase.name);
        // Work that answers with a value of its own, and work that answers with a Result already.
        QFuture<Result<int>> plain = runInBackground(BackgroundPriority::utility, [&] {
            testCase.raise();
            return 1;
        });
        QFuture<VoidResult> result = runInBackgroundAfter(QtFuture::makeReadyFuture(), BackgroundPriority::userInitiated,
                                                          [&]() -> VoidResult {
                                                              testCase.raise();
                                                              return {};
                                                          });
        QFuture<Result<QString>> opening = runOnThreads(openingThreadPool(), [&] {
            testCase.raise();
            return QString();
        });
        expectFailure(QCoro::waitFor(takeResult(plain)), testCase.message);
        expectFailure(QCoro::waitFor(takeResult(result)), testCase.message);
        expectFailure(QCoro::waitFor(takeResult(opening)), testCase.message);

        // In a queue, the pieces after the one that threw still run, in order.
        SerialBackgroundWork queue(BackgroundPriority::userInitiated);
        QFuture<Result<int>> throwing = queue.run([&] {
            testCase.raise();
            return 1;
        });
        QFuture<Result<int>> after = queue.run([] { return 2; });
        expectFailure(QCoro::waitFor(takeResult(throwing)), testCase.message);
        EXPECT_EQ(QCoro::waitFor(takeResult(after)), Result<int>(2));
    }
}

} // namespace
