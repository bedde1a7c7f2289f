#include "workspace/BackgroundWork.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <exception>
#include <new>

#include <sys/resource.h>
#include <unistd.h>

QThreadPool *backgroundThreadPool(BackgroundPriority priority)
{
    // Not Qt's global pool: painting splits large fills across that pool's threads and waits for them, so work
    // that kept all of them busy would hold the window's thread until a worker came free.
    static QThreadPool *const userInitiatedPool = [] {
        auto *pool = new QThreadPool;
        // Waited for as the application ends, as Qt waits for its global pool, before anything a worker may
        // use is gone.
        qAddPostRoutine([] { backgroundThreadPool(BackgroundPriority::userInitiated)->waitForDone(); });
        return pool;
    }();
    static QThreadPool *const utilityPool = [] {
        auto *pool = new QThreadPool;
        // At most half the processors, so utility work cannot crowd out what the user waits for.
        pool->setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
        qAddPostRoutine([] { backgroundThreadPool(BackgroundPriority::utility)->waitForDone(); });
        return pool;
    }();
    return priority == BackgroundPriority::userInitiated ? userInitiatedPool : utilityPool;
}

void enterBackgroundPriority(BackgroundPriority priority)
{
    // Linux ignores QThread's priorities for ordinary threads; a thread's nice value is what the scheduler
    // heeds. Utility threads only ever run utility work, so the value never has to be raised again.
    thread_local bool lowered = false;
    if (priority != BackgroundPriority::utility || lowered)
        return;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    lowered = true;
}

Error thrownFailure(const std::exception_ptr &thrown) noexcept
{
    // Told without allocating where it can be: what was thrown may be that memory ran out.
    try {
        std::rethrow_exception(thrown);
    } catch (const std::bad_alloc &) {
        return Error::from(BackgroundWorkError::threw, QStringLiteral("The work failed: there was not enough memory for it."));
    } catch (const std::exception &exception) {
        try {
            QString why = QString::fromUtf8(exception.what()).trimmed();
            if (!why.isEmpty()) {
                if (!why.endsWith(QLatin1Char('.')))
                    why += QLatin1Char('.');
                return Error::from(BackgroundWorkError::threw, QStringLiteral("The work failed: ") + why);
            }
        } catch (...) {
        }
    } catch (...) {
    }
    return Error::from(BackgroundWorkError::threw, QStringLiteral("The work failed for a reason it did not tell."));
}
