#include "workspace/OpeningThreadPool.h"

#include <QThreadPool>

QThreadPool *openingThreadPool()
{
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        // Room for the next opening while a long transcript is still being read for an earlier one.
        threads->setMaxThreadCount(2);
        return threads;
    }();
    return pool;
}
