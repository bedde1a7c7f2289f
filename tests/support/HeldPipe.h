#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

// A named pipe in place of a store file, which holds a reader that opens it the ordinary way in its open: until it
// is released, or for at most the time given, so that a test of something that must not wait on it fails rather
// than hangs. From then on each reader meets the pipe's end at once. The test waits for its readers before the
// pipe goes; it goes with this object, unless a write has replaced it with a file.
class HeldPipe {
public:
    explicit HeldPipe(QString path, std::chrono::milliseconds heldAtMost = std::chrono::seconds(2));
    ~HeldPipe();
    HeldPipe(const HeldPipe &) = delete;
    HeldPipe &operator=(const HeldPipe &) = delete;

    // Whether the pipe could be made.
    bool isMade() const { return m_isMade; }
    void release() { m_released = true; }

private:
    QString m_path;
    bool m_isMade = false;
    std::atomic_bool m_released = false;
    std::jthread m_feeder;
};
