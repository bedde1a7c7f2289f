#include "workspace/OpeningThreadPool.h"

#include <QCoreApplication>
#include <QThreadPool>

QThreadPool *openingThreadPool()
{
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        // Room for the next opening while a long transcript is still being read for an earlier one.
        threads->setMaxThreadCount(2);
        // A read still running when the process ends would meet objects that are already gone.
        qAddPostRoutine([] { openingThreadPool()->waitForDone(); });
        return threads;
    }();
    return pool;
}
