#pragma once

#include <QFuture>
#include <QMutex>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// Writes off the window's thread, one write at a time and in the order asked, for a file that changes at
// every keystroke: a write asked for while another waits replaces it, since each one writes the whole file
// anew. The first write asked for after a pause waits a short while for the keystrokes that follow it, so
// that a burst of typing costs one write; a flush starts the waiting write at once.
//
// A write runs on the writer's own thread and gives back what is to be done with its outcome on the window's
// thread; that runs when the write is over (at once when it is waited for).
class SerialFileWriter final : public QObject {
    Q_OBJECT

public:
    using Finish = std::function<void()>;
    using Write = std::function<Finish()>;

    explicit SerialFileWriter(std::chrono::milliseconds coalescing, QObject *parent = nullptr);
    // Runs the waiting write and waits for it; what their outcomes would do on the window's thread is dropped,
    // as the owner is going.
    ~SerialFileWriter() override;

    // Replaces the waiting write, if any.
    void schedule(Write write);
    // Drops the waiting write: a write of the same file made since covers it.
    void dropWaiting() { m_waiting.reset(); }
    // Starts the waiting write now, after the running one.
    void flush();
    // Runs every write asked for and waits until they are over, their outcomes handled.
    void finishAll();
    // Starts the waiting write now, like `flush`, without waiting for it: the future finishes once every write
    // asked for so far is over and its outcome handled (at once when none is). A worker that reads what these
    // writes may change waits for it there, and the window's thread goes on.
    QFuture<void> whenWritten();

private:
    void startWaiting();
    // Handles the outcome of the running write on the window's thread, once; a later call for the same write,
    // queued before it was waited for, finds nothing left to do.
    void finishRunning();
    // Finishes the futures handed out by `whenWritten` once no write runs or waits.
    void finishWhenWrittenIfIdle();

    std::optional<Write> m_waiting;
    // The waiting write is due: its coalescing time is over or it was flushed.
    bool m_due = false;
    QTimer m_coalescing;
    QThreadPool m_thread;
    // The number of the last write started and of the last one whose outcome was handled.
    quint64 m_runningNumber = 0;
    quint64 m_finishedNumber = 0;
    // The outcome the writer's thread hands over; the window's thread takes it.
    QMutex m_outcomeMutex;
    std::optional<Finish> m_outcome;
    std::vector<QPromise<void>> m_whenWritten;
};
