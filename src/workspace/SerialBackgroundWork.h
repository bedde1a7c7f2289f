#pragma once

#include "workspace/BackgroundWork.h"

#include <QFuture>
#include <QMutex>
#include <QPromise>

#include <deque>
#include <functional>
#include <memory>
#include <utility>

// Runs pieces of work on a worker of its priority one at a time, in the order they were asked for, for writes of
// one file whose later contents must never land before earlier ones. The worker that runs a piece goes on with
// those asked for meanwhile, so no piece waits for the window's thread; pieces still run after their owner went.
class SerialBackgroundWork {
public:
    explicit SerialBackgroundWork(BackgroundPriority priority);

    // The future answers with the work's result, or with the failure it threw; either way the pieces after it run.
    template <typename Work>
    QFuture<BackgroundAnswer<Work>> run(Work work)
    {
        using Answer = BackgroundAnswer<Work>;
        auto promise = std::make_shared<QPromise<Answer>>();
        promise->start();
        QFuture<Answer> future = promise->future();
        append([promise, work = std::move(work)]() mutable {
            promise->addResult(answerOf(work));
            promise->finish();
        });
        return future;
    }

private:
    struct Queue {
        explicit Queue(BackgroundPriority priority) : priority(priority) {}
        const BackgroundPriority priority;
        QMutex mutex;
        std::deque<std::function<void()>> pieces;
        bool isRunning = false;
    };

    void append(std::function<void()> piece);

    std::shared_ptr<Queue> m_queue;
};
