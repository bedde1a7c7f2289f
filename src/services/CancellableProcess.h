#pragma once

#include "Error.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <stop_token>

// Runs one outside program to its end on the calling thread (a worker thread, never the main thread) and
// hands back its termination status. Stopping the token terminates the child. One object serves one run.
class CancellableProcess final {
public:
    CancellableProcess() = default;
    ~CancellableProcess();
    CancellableProcess(const CancellableProcess &) = delete;
    CancellableProcess &operator=(const CancellableProcess &) = delete;

    // The exit code of a normal exit, or the number of the signal that ended the child; a non-zero status is
    // not a failure here. Fails with a cancellation when the token is stopped before the start, during the
    // run or by the time the child has ended, and with the launch error when the program cannot be started.
    // With no environment the child inherits this process's; with one it gets exactly that one. The child's
    // output goes straight to this process's own output and error streams; its input is empty.
    //
    // A stop sends the polite termination signal; a child still running five seconds later is killed, so a
    // child that ignores the request cannot keep the run waiting for ever.
    Result<qint32> run(const QString &executablePath, const QStringList &arguments,
                       const std::optional<QProcessEnvironment> &environment, std::stop_token stopToken);

private:
    // Sends the polite termination signal once. Requires m_lock.
    void terminateChildLocked();

    std::mutex m_lock;
    // The running child as a process file descriptor, which can never reach another process that later got
    // the same id; -1 when no child runs. Guarded by m_lock, because a stop can arrive on any thread.
    int m_process = -1;
    bool m_terminationSent = false;
};
