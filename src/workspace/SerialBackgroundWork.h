#pragma once

#include <QFuture>
#include <QMutex>
#include <QPromise>

#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

enum class BackgroundPriority;

// Runs pieces of work on a worker of its priority one at a time, in the order they were asked for, for writes of
// one file whose later contents must never land before earlier ones. The worker that runs a piece goes on with
// those asked for meanwhile, so no piece waits for the window's thread; pieces still run after their owner went.
class SerialBackgroundWork {
public:
    explicit SerialBackgroundWork(BackgroundPriority priority);

    template <typename Work>
    QFuture<std::invoke_result_t<Work &>> run(Work work)
    {
        using Result = std::invoke_result_t<Work &>;
        auto promise = std::make_shared<QPromise<Result>>();
        promise->start();
        QFuture<Result> future = promise->future();
        append([promise, work = std::move(work)]() mutable {
            if constexpr (std::is_void_v<Result>)
                work();
            else
                promise->addResult(work());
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
