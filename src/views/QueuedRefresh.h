#pragma once

#include <QObject>

#include <functional>

// Runs a view's refresh once from the event loop, however many change signals asked for it meanwhile, so the
// view never reads the view model while one of its changes is half applied.
class QueuedRefresh {
public:
    // The refresh is dropped when the context goes before the event loop comes round.
    QueuedRefresh(QObject *context, std::function<void()> refresh);
    QueuedRefresh(const QueuedRefresh &) = delete;
    QueuedRefresh &operator=(const QueuedRefresh &) = delete;

    void schedule();

private:
    QObject *m_context;
    std::function<void()> m_refresh;
    bool m_isScheduled = false;
};
