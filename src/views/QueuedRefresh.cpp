#include "QueuedRefresh.h"

QueuedRefresh::QueuedRefresh(QObject *view, std::function<void()> refresh)
    : QObject(view)
    , m_refresh(std::move(refresh))
{
}

void QueuedRefresh::schedule()
{
    if (m_isScheduled)
        return;
    m_isScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_isScheduled = false;
            m_refresh();
        },
        Qt::QueuedConnection);
}
