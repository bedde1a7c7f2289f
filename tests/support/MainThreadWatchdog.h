#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// Measures how long the main thread's event loop goes without turning: a timer that asks to run every
// millisecond records the longest gap between two of its turns. A window is unresponsive for as long.
class MainThreadWatchdog {
public:
    MainThreadWatchdog()
    {
        m_ticks.setTimerType(Qt::PreciseTimer);
        m_ticks.setInterval(1);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] {
            m_longestGap = std::max(m_longestGap, m_sinceLastTurn.restart());
        });
        m_sinceLastTurn.start();
        m_ticks.start();
    }

    // Up to now: the stretch since the last turn counts too, as the work that ends a pass is followed by no turn
    // before the test asks.
    qint64 longestGapMilliseconds() const { return std::max(m_longestGap, m_sinceLastTurn.elapsed()); }

private:
    QTimer m_ticks;
    QElapsedTimer m_sinceLastTurn;
    qint64 m_longestGap = 0;
};
