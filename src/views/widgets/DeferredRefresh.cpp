/*
 * Runs the refresh once for however many requests come before it.
 */
#include "views/widgets/DeferredRefresh.h"

DeferredRefresh::DeferredRefresh(QObject *owner, std::function<void()> refresh)
    : QObject(owner)
    , m_refresh(std::move(refresh))
{
}

void DeferredRefresh::request()
{
    if (m_isPending)
        return;
    m_isPending = true;
    QMetaObject::invokeMethod(this, &DeferredRefresh::flush, Qt::QueuedConnection);
}

void DeferredRefresh::flush()
{
    if (!m_isPending)
        return;
    // Cleared before the call, so a request made during the refresh queues another.
    m_isPending = false;
    m_refresh();
}
