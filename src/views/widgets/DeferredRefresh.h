#pragma once

#include <QObject>

#include <functional>

// Gathers the change signals of one event-loop turn into a single refresh, run once the view model has
// finished the change that caused them, so a view never reads a half-applied change and never calls back
// into the view model from inside a change signal.
class DeferredRefresh final : public QObject {
    Q_OBJECT

public:
    DeferredRefresh(QObject *owner, std::function<void()> refresh);

    void request();
    // Runs a refresh that is waiting now, at once (for a view that must be up to date before it is used).
    void flush();

private:
    std::function<void()> m_refresh;
    bool m_isPending = false;
};
