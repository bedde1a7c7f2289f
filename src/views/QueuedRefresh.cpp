#include "QueuedRefresh.h"

QueuedRefresh::QueuedRefresh(QObject *context, std::function<void()> refresh)
    : m_context(context)
    , m_refresh(std::move(refresh))
{
}

void QueuedRefresh::schedule()
{
    if (m_isScheduled)
        return;
    m_isScheduled = true;
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_isScheduled = false;
            m_refresh();
        },
        Qt::QueuedConnection);
}
