#pragma once

#include "models/Error.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <expected>
#include <tuple>
#include <type_traits>
#include <utility>

// How urgently the user waits for a piece of background work. Utility work (watch scans, counts, archive
// health) runs on threads of its own that yield the processor to the window and to work the user asked for
// (imports, reloads, promotions, transcriptions).
enum class BackgroundPriority { utility, userInitiated };

QThreadPool *backgroundThreadPool(BackgroundPriority priority);
// Called first on the worker: a utility thread lowers its own scheduling priority once.
void enterBackgroundPriority(BackgroundPriority priority);

namespace BackgroundAnswers {
template <typename T>
struct Of {
    using Type = Result<T>;
};
template <typename T>
struct Of<std::expected<T, Error>> {
    using Type = std::expected<T, Error>;
};
template <>
struct Of<void> {
    using Type = VoidResult;
};
} // namespace BackgroundAnswers

// What background work answers the window with: its own Result, or its value as one. Either way the answer can
// carry a failure, which is where whatever the work throws goes.
template <typename Work>
using BackgroundAnswer = typename BackgroundAnswers::Of<std::invoke_result_t<Work &>>::Type;

// The failure of work that threw, in the words the user reads: that the work failed, and why as far as the
// exception tells. Its own kind, so that a flow that lets the store's ordinary refusals pass in silence still
// tells the user of this one.
enum class BackgroundWorkError { threw };
Error thrownFailure(const std::exception_ptr &thrown) noexcept;
inline bool isThrownFailure(const Error &error)
{
    return error.is(BackgroundWorkError::threw);
}

// Runs the work on the calling thread and answers with its result, or with the failure it threw. Nothing a worker
// throws may reach Qt's thread pool, which ends the process, or leave whoever waits for the answer waiting.
template <typename Work>
BackgroundAnswer<Work> answerOf(Work &work) noexcept
{
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Work &>>) {
            work();
            return {};
        } else {
            return work();
        }
    } catch (...) {
        return std::unexpected(thrownFailure(std::current_exception()));
    }
}

// Runs the work on one of the threads given; the future's answer comes back to whoever awaits it.
template <typename Work>
QFuture<BackgroundAnswer<Work>> runOnThreads(QThreadPool *threads, Work work)
{
    return QtConcurrent::run(threads, [work = std::move(work)]() mutable { return answerOf(work); });
}

// The same once the earlier work the future stands for is over: a read that must find what a write left waits for
// that write on the worker, never on the window's thread. The earlier future must end without an exception, as
// those of this file do, or the work never runs.
template <typename Work>
QFuture<BackgroundAnswer<Work>> runOnThreadsAfter(const QFuture<void> &before, QThreadPool *threads, Work work)
{
    return QFuture<void>(before).then(threads, [work = std::move(work)]() mutable { return answerOf(work); });
}

// Runs the work on a worker thread of its priority.
template <typename Work>
auto runInBackground(BackgroundPriority priority, Work work)
{
    return runOnThreads(backgroundThreadPool(priority), [priority, work = std::move(work)]() mutable {
        enterBackgroundPriority(priority);
        return work();
    });
}

// The same after the earlier work.
template <typename Work>
auto runInBackgroundAfter(const QFuture<void> &before, BackgroundPriority priority, Work work)
{
    return runOnThreadsAfter(before, backgroundThreadPool(priority), [priority, work = std::move(work)]() mutable {
        enterBackgroundPriority(priority);
        return work();
    });
}

// Hands the future's result to `handle` on the context's thread once it is ready, and drops it when the context
// went first. QFuture::then with a context reads that context on the worker and, in the Qt this builds with,
// calls into it even after it was destroyed; a watcher the context owns goes with it instead.
template <typename T, typename Handler>
void thenInContext(QFuture<T> future, QObject *context, Handler handle)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, handle = std::move(handle)]() mutable {
        watcher->deleteLater();
        QFuture<T> finished = watcher->future();
        if constexpr (std::is_void_v<T>)
            handle();
        else if (finished.resultCount() > 0)
            handle(finished.takeResult());
    });
    watcher->setFuture(std::move(future));
}

// Awaits the future and moves its result out of it, so that the caller holds the only copy: otherwise the
// future's own copy goes with its watcher, later, on the window's thread. The caller keeps the future until then.
template <typename T>
QCoro::Task<T> takeResult(QFuture<T> &future)
{
    // Awaited from a local: g++ 12 destroys temporaries inside a co_await expression twice.
    const QFuture<void> finished(future);
    co_await finished;
    co_return future.takeResult();
}

// The same, resuming only once the calling thread's event loop hears that the work ended, even work that ended
// before it was awaited. Awaiting a future that has ended goes on at once, inside the call that started the work:
// a quick worker, or a caller held up on a busy machine, would have the outcome applied before that call returned,
// and the caller would find its work over before it could see it running.
template <typename T>
QCoro::Task<T> takeResultFromEventLoop(QFuture<T> &future)
{
    QFutureWatcher<T> watcher;
    // Listening before the watcher is given the future: it tells of the end through an event, never at once.
    QFutureWatcherBase *const watching = &watcher;
    QCoro::Task<std::tuple<>> ended = qCoro(watching, &QFutureWatcherBase::finished);
    watcher.setFuture(future);
    co_await ended;
    co_return future.takeResult();
}

// Lets go of the value on a worker thread: ten thousand recordings, statuses or fingerprints take longer to free
// than a frame lasts.
template <typename T>
void releaseInBackground(T value)
{
    runInBackground(BackgroundPriority::utility,
                    [released = std::move(value)]() mutable { T gone = std::move(released); });
}
