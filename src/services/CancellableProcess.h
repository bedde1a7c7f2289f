#pragma once

#include "models/Error.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <stop_token>

// Runs one outside program to its end on the calling thread (a worker thread, never the main thread) and
// hands back its termination status. Stopping the token terminates the child and everything it started. One
// object serves one run.
class CancellableProcess final {
public:
    // How long a child may take to end after the polite request before it is killed.
    static constexpr std::chrono::milliseconds defaultTerminationGracePeriod{5000};

    explicit CancellableProcess(std::chrono::milliseconds terminationGracePeriod = defaultTerminationGracePeriod)
        : m_terminationGracePeriod(terminationGracePeriod)
    {
    }

    // The exit code of a normal exit, or the number of the signal that ended the child; a non-zero status is
    // not a failure here. Fails with a cancellation when the token is stopped before the start, during the
    // run or by the time the child has ended, and with the launch error when the program cannot be started.
    // With no environment the child inherits this process's; with one it gets exactly that one. Its input is
    // empty, its output is thrown away (a tool may print what it heard, which is no business of this
    // process's own output), and only the end of its error output is kept, for `lastErrorLines`.
    //
    // The child leads a process group of its own, so that a stop reaches what it started too (a tool run
    // through a wrapper script): the group gets the polite termination signal, and whatever of it still runs
    // the grace period later is killed, so nothing that ignores the request can keep the run waiting for ever.
    Result<qint32> run(const QString &executablePath, const QStringList &arguments,
                       const std::optional<QProcessEnvironment> &environment, std::stop_token stopToken);

    // The last few lines the child of the last run wrote to its error output, trimmed and joined with line
    // breaks; empty when it wrote none.
    QString lastErrorLines() const;

private:
    void keepEndOfErrorOutput(const QByteArray &output);

    std::chrono::milliseconds m_terminationGracePeriod;
    QByteArray m_errorOutputEnd;
    bool m_errorOutputCut = false;
};
