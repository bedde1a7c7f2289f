#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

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
