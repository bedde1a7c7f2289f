#pragma once

#include <QString>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <thread>

// An empty regular file in place of a store file whose every open waits, as on a slow or unreachable disk: until
// it is released, or for at most the time given, so that a test of something that must not wait on it fails
// rather than hangs. From then on each reader opens it at once and reads nothing. The kernel holds the opens
// (a permission check of fanotify, which takes a privileged test process), so a reader that never waits for a
// pipe still waits here. The file goes with this object, unless a write has replaced it.
class HeldFile {
public:
    explicit HeldFile(QString path, std::chrono::milliseconds heldAtMost = std::chrono::seconds(2));
    ~HeldFile();
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    // Whether the file could be made and its opens held.
    bool isMade() const { return m_isMade; }
    // Whether a reader has come to the file and been held.
    bool hasHeldAReader() const { return m_heldAReader; }
    void release() { m_released = true; }

private:
    QString m_path;
    bool m_isMade = false;
    ino_t m_inode = 0;
    int m_notifications = -1;
    std::atomic_bool m_released = false;
    std::atomic_bool m_heldAReader = false;
    std::jthread m_answerer;
};
