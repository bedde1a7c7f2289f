#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <type_traits>
#include <utility>

// How urgently the user waits for a piece of background work. Utility work (watch scans, counts, archive
// health) runs on threads of its own that yield the processor to the window and to work the user asked for
// (imports, reloads, promotions, transcriptions).
enum class BackgroundPriority { utility, userInitiated };

QThreadPool *backgroundThreadPool(BackgroundPriority priority);
// Called first on the worker: a utility thread lowers its own scheduling priority once.
void enterBackgroundPriority(BackgroundPriority priority);

// Runs the work on a worker thread of its priority; the future's result comes back to whoever awaits it.
template <typename Work>
auto runInBackground(BackgroundPriority priority, Work work)
{
    return QtConcurrent::run(backgroundThreadPool(priority), [priority, work = std::move(work)]() mutable {
        enterBackgroundPriority(priority);
        return work();
    });
}

// The same once the earlier work the future stands for is over: a read that must find what a write left waits for
// that write on the worker, never on the window's thread.
template <typename Work>
auto runInBackgroundAfter(const QFuture<void> &before, BackgroundPriority priority, Work work)
{
    return QFuture<void>(before).then(backgroundThreadPool(priority), [priority, work = std::move(work)]() mutable {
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

// Lets go of the value on a worker thread: ten thousand recordings, statuses or fingerprints take longer to free
// than a frame lasts.
template <typename T>
void releaseInBackground(T value)
{
    runInBackground(BackgroundPriority::utility,
                    [released = std::move(value)]() mutable { T gone = std::move(released); });
}
