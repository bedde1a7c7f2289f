#pragma once

#include <QObject>

#include <functional>

// Runs a view's refresh once, from the event loop, however many changes asked for it before then: the view
// reads the view model only after a change has been applied in full, and reads it once for many changes.
// Belongs to the view, so a refresh asked for just before the view goes away never runs.
class QueuedRefresh final : public QObject {
    Q_OBJECT

public:
    QueuedRefresh(QObject *view, std::function<void()> refresh);

    void schedule();

private:
    std::function<void()> m_refresh;
    bool m_isScheduled = false;
};
