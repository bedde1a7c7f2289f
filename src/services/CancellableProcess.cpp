#include "CancellableProcess.h"

#include <QProcess>

#include <chrono>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// How long a child may take to end after the polite request before it is killed.
constexpr auto terminationGracePeriod = 5s;
// How often the waiting thread looks at the stop request while the child runs.
constexpr int waitSliceMilliseconds = 50;

// A process file descriptor for the child: signals sent through it can only reach that one process, even
// after its id has been given to another. -1 where the system has none.
int openProcessHandle(qint64 pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0U));
}

void sendSignal(int processHandle, int signal)
{
    ::syscall(SYS_pidfd_send_signal, processHandle, signal, nullptr, 0U);
}

} // namespace

CancellableProcess::~CancellableProcess()
{
    std::lock_guard lock(m_lock);
    if (m_process >= 0)
        ::close(m_process);
}

void CancellableProcess::terminateChildLocked()
{
    if (m_process < 0 || m_terminationSent)
        return;
    sendSignal(m_process, SIGTERM);
    m_terminationSent = true;
}

Result<qint32> CancellableProcess::run(const QString &executablePath, const QStringList &arguments,
                                       const std::optional<QProcessEnvironment> &environment,
                                       std::stop_token stopToken)
{
    if (stopToken.stop_requested())
        return std::unexpected(Error::cancelled());

    QProcess process;
    process.setProgram(executablePath);
    process.setArguments(arguments);
    if (environment)
        process.setProcessEnvironment(*environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());

    {
        std::lock_guard lock(m_lock);
        m_terminationSent = false;
    }
    // Runs on whichever thread stops the token; it only ever signals through the guarded handle.
    std::stop_callback onStop(stopToken, [this] {
        std::lock_guard lock(m_lock);
        terminateChildLocked();
    });

    if (stopToken.stop_requested())
        return std::unexpected(Error::cancelled());
    process.start();
    if (!process.waitForStarted(-1))
        return std::unexpected(Error::failure(process.errorString()));

    const int handle = openProcessHandle(process.processId());
    {
        std::lock_guard lock(m_lock);
        m_process = handle;
        // A stop that came between the last check and now found no child to signal.
        if (stopToken.stop_requested())
            terminateChildLocked();
    }

    std::optional<std::chrono::steady_clock::time_point> stopSeenAt;
    bool killed = false;
    while (!process.waitForFinished(waitSliceMilliseconds) && process.state() != QProcess::NotRunning) {
        if (!stopToken.stop_requested() || killed)
            continue;
        const auto now = std::chrono::steady_clock::now();
        if (!stopSeenAt) {
            stopSeenAt = now;
            // Without a process handle the stop callback could not reach the child; this thread owns it.
            if (handle < 0)
                process.terminate();
        } else if (now - *stopSeenAt >= terminationGracePeriod) {
            // Only this thread waits for the child, so it has not been reaped and its id still names it.
            process.kill();
            killed = true;
        }
    }

    {
        std::lock_guard lock(m_lock);
        if (m_process >= 0)
            ::close(m_process);
        m_process = -1;
    }
    // A terminated child always ends here, whatever status it left.
    if (stopToken.stop_requested())
        return std::unexpected(Error::cancelled());
    // For a child ended by a signal the exit code holds the signal's number.
    return static_cast<qint32>(process.exitCode());
}
