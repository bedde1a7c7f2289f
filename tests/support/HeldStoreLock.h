#pragma once

#include "platform/StoreFileLock.h"

#include <QString>

#include <chrono>
#include <future>
#include <thread>

// A stored file's lock for changes, held on a thread of its own for a while, as whole-archive work or another
// process holds it: whatever waits for it on the window's thread holds the window that long. The lock is taken
// before the constructor returns and let go after `holding`; the destructor waits for that.
class HeldStoreLock {
public:
    HeldStoreLock(const QString &storedFile, std::chrono::milliseconds holding)
        : m_holder([this, storedFile, holding] {
            const Result<StoreFileLock> lock = StoreFileLock::forChanging(storedFile);
            m_locked.set_value();
            std::this_thread::sleep_for(holding);
        })
    {
        m_taken.wait();
    }
    HeldStoreLock(const HeldStoreLock &) = delete;
    HeldStoreLock &operator=(const HeldStoreLock &) = delete;
    ~HeldStoreLock() { m_holder.join(); }

private:
    std::promise<void> m_locked;
    std::future<void> m_taken = m_locked.get_future();
    std::thread m_holder;
};
