/*
 * Keeps pieces in one locked queue that a single background loop drains; the queue's running flag
 * tells an append whether to start that loop or leave its piece to it.
 */
#include "workspace/SerialBackgroundWork.h"

#include "workspace/BackgroundWork.h"

#include <QMutexLocker>

SerialBackgroundWork::SerialBackgroundWork(BackgroundPriority priority)
    : m_queue(std::make_shared<Queue>(priority))
{
}

void SerialBackgroundWork::append(std::function<void()> piece)
{
    {
        const QMutexLocker locker(&m_queue->mutex);
        m_queue->pieces.push_back(std::move(piece));
        if (m_queue->isRunning)
            return;
        m_queue->isRunning = true;
    }
    runInBackground(m_queue->priority, [queue = m_queue] {
        for (;;) {
            std::function<void()> next;
            {
                const QMutexLocker locker(&queue->mutex);
                // Seeing the queue empty and lowering the flag share one lock, so a piece appended
                // just after starts a new loop rather than being stranded.
                if (queue->pieces.empty()) {
                    queue->isRunning = false;
                    return;
                }
                next = std::move(queue->pieces.front());
                queue->pieces.pop_front();
            }
            // Run with the mutex released, so appending never waits for a piece to end.
            next();
        }
    });
}
