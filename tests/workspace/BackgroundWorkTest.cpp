#include "workspace/BackgroundWork.h"

#include "EventLoopWaiting.h"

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
    QFuture<WitnessedResult> work = runInBackground(BackgroundPriority::userInitiated, [&freedOn] {
        return WitnessedResult{std::make_shared<FreeingWitness>(&freedOn)};
    });
    // A copy of the future, as the watcher that wakes the awaiting coroutine keeps one until later.
    const QFuture<WitnessedResult> watched = work;
    WitnessedResult taken = QCoro::waitFor(takeResult(work));
    ASSERT_TRUE(taken.witness);
    EXPECT_EQ(taken.witness.use_count(), 1) << "the future still holds the result";
    EXPECT_EQ(watched.resultCount(), 0);

    releaseInBackground(std::move(taken));
    const QDeadlineTimer deadline(10'000);
    while (!freedOn.load() && !deadline.hasExpired())
        QThread::msleep(1);
    ASSERT_NE(freedOn.load(), nullptr) << "never freed";
    EXPECT_NE(freedOn.load(), QCoreApplication::instance()->thread());
}

// A result comes back to its context on the context's thread; a context that went while the work ran gets
// nothing, and nothing touches it (the crash a window closed during a lookup used to end in).
TEST(BackgroundWork, AResultReachesItsContextOnlyWhileTheContextLives)
{
    QThread *handledOn = nullptr;
    int handled = 0;
    auto living = std::make_unique<QObject>();
    thenInContext(runInBackground(BackgroundPriority::userInitiated, [] { return 42; }), living.get(),
                  [&](int answer) {
                      handledOn = QThread::currentThread();
                      handled = answer;
                  });
    ASSERT_TRUE(waitUntil([&] { return handled != 0; }));
    EXPECT_EQ(handled, 42);
    EXPECT_EQ(handledOn, QThread::currentThread());

    // Contexts that go just as their work ends, many times over, so that the worker's last look at its context
    // meets the context's destruction.
    std::atomic<int> calledAfterItWent = 0;
    QList<QFuture<int>> works;
    for (int round = 0; round < 3000; ++round) {
        auto going = std::make_unique<QObject>();
        works.append(runInBackground(BackgroundPriority::userInitiated, [round] { return round; }));
        thenInContext(works.last(), going.get(), [&](int) { ++calledAfterItWent; });
        if (round % 2)
            QThread::yieldCurrentThread();
    }
    for (QFuture<int> &work : works)
        work.waitForFinished();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calledAfterItWent, 0);
}

} // namespace
