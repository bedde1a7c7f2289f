#pragma once

#include <QObject>

#include <functional>

// Runs a view's refresh once, from the event loop, however many changes asked for it meanwhile: a view that
// reads many values never acts on a half-applied change, and never calls into the view model from inside a
// change signal.
class QueuedRefresh final : public QObject {
    Q_OBJECT

public:
    QueuedRefresh(QObject *owner, std::function<void()> refresh);

    void schedule();
    // Refreshes now, dropping a refresh already asked for.
    void runNow();

private:
    std::function<void()> m_refresh;
    bool m_isQueued = false;
};
