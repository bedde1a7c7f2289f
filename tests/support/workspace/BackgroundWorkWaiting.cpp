#include "BackgroundWorkWaiting.h"

#include "EventLoopWaiting.h"
#include "workspace/BackgroundWork.h"
#include "workspace/OpeningThreadPool.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace {

int runningWorkers()
{
    return backgroundThreadPool(BackgroundPriority::utility)->activeThreadCount()
        + backgroundThreadPool(BackgroundPriority::userInitiated)->activeThreadCount()
        + openingThreadPool()->activeThreadCount();
}

int remainingMilliseconds(const QDeadlineTimer &deadline)
{
    return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0));
}

} // namespace

bool waitForBackgroundWork(int held, int timeoutMilliseconds)
{
    // A worker posts its outcome before it counts as idle, so once the count is down a marker queued then
    // comes after every outcome of the work that ended. Handling one may queue or start more: the work has
    // settled once a few markers in a row found none started.
    const QDeadlineTimer deadline(timeoutMilliseconds);
    for (int quietRounds = 0; quietRounds < 3;) {
        const bool busy = runningWorkers() > held;
        if (!waitUntil([&] { return runningWorkers() <= held; }, remainingMilliseconds(deadline))
            || !waitForQueuedEvents(remainingMilliseconds(deadline)))
            return false;
        quietRounds = busy ? 0 : quietRounds + 1;
    }
    return true;
}
