/*
 * Merges repeated refresh requests into one queued call, with m_isQueued marking a request that is
 * still waiting.
 */
#include "QueuedRefresh.h"

QueuedRefresh::QueuedRefresh(QObject *owner, std::function<void()> refresh)
    : QObject(owner)
    , m_refresh(std::move(refresh))
{
}

void QueuedRefresh::schedule()
{
    if (m_isQueued)
        return;
    m_isQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // False when runNow() has already served the request.
            if (m_isQueued)
                runNow();
        },
        Qt::QueuedConnection);
}

void QueuedRefresh::runNow()
{
    // Cleared first, so a schedule() made during the refresh queues another.
    m_isQueued = false;
    m_refresh();
}
