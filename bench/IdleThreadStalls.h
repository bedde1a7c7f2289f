#pragma once

// What the machine does to a thread that does nothing: a thread of the process that sleeps a millisecond at a time,
// and the longest it overslept. Beside a block of the window's thread, it tells the window's own work from a
// machine that gave no thread of the process a processor for that long.

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

class IdleThreadStalls {
public:
    IdleThreadStalls()
        : m_sleeper([this](std::stop_token stop) {
            constexpr auto nap = std::chrono::milliseconds(1);
            QElapsedTimer napping;
            while (!stop.stop_requested()) {
                napping.start();
                std::this_thread::sleep_for(nap);
                const double overslept = static_cast<double>(napping.nsecsElapsed()) / 1e6 - 1;
                m_longest.store(std::max(m_longest.load(std::memory_order_relaxed), overslept), std::memory_order_relaxed);
            }
        })
    {
    }

    double longestMilliseconds() const { return m_longest.load(std::memory_order_relaxed); }

private:
    std::atomic<double> m_longest = 0;
    // Last, so that it stops before what it writes goes.
    std::jthread m_sleeper;
};
