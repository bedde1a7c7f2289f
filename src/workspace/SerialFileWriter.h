#pragma once

#include "workspace/SerialFileWrite.h"

#include <QFuture>
#include <QMutex>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Writes off the window's thread, one write at a time and in the order asked, for files that change at every
// keystroke. A write of a whole file asked for while the last one waiting is of the same file replaces it, since
// it writes that file anew; a write of another file, or one kept for what its outcome does, never replaces
// anything, so typing into one transcript never drops the last write of another. The first write asked for after
// a pause waits a short while for the keystrokes that follow it, so that a burst of typing costs one write; a
// flush starts the waiting writes at once.
//
// A write runs on the writer's own thread, and what is to be done with its outcome runs on the window's thread
// when the write is over (at once when it is waited for). A write that throws has its failure as its outcome,
// and the writes after it run.
class SerialFileWriter final : public QObject {
    Q_OBJECT

public:
    using Finish = SerialFileWrite::Finish;

    explicit SerialFileWriter(std::chrono::milliseconds coalescing, QObject *parent = nullptr);
    // Runs the waiting writes and waits for them; what their outcomes would do on the window's thread is dropped,
    // as the owner is going.
    ~SerialFileWriter() override;

    // A write of the whole of `file`: it replaces the last waiting write when that is a replaceable one of the
    // same file, and waits for the keystrokes that follow it.
    void schedule(const QString &file, SerialFileWrite write);
    // A write that must run and have its outcome handled: it starts at once, after every write asked for before
    // it, and nothing replaces it.
    void scheduleKept(SerialFileWrite write);
    // Starts the waiting writes now, one after another, after the running one.
    void flush();
    // Runs every write asked for and waits until they are over, their outcomes handled.
    void finishAll();
    // Starts the waiting writes now, like `flush`, without waiting for them: the future finishes once every write
    // asked for so far is over and its outcome handled (at once when none is). A worker that reads what these
    // writes may change waits for it there, and the window's thread goes on.
    QFuture<void> whenWritten();
    // Whether no write runs or waits.
    bool isIdle() const { return m_waiting.empty() && m_runningNumber == m_finishedNumber; }

private:
    struct Waiting {
        SerialFileWrite write;
        // Empty for a kept write, which nothing replaces.
        QString replaceableFile;
        // Its coalescing time is over or it was flushed. Only a run of writes at the front is due, so the writes
        // start in the order they were asked for.
        bool due = false;
    };

    void startNext();
    // Handles the outcome of the running write on the window's thread, once; a later call for the same write,
    // queued before it was waited for, finds nothing left to do.
    void finishRunning();
    // Finishes the futures handed out by `whenWritten` once no write runs or waits.
    void finishWhenWrittenIfIdle();

    std::deque<Waiting> m_waiting;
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
