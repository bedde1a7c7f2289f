#include "app/TerminationSignals.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t writeEnd = -1;

// What the handler passes on: a write this small reaches the pipe whole or not at all.
struct ReceivedSignal {
    int number = 0;
    // 0 when no process sent it.
    pid_t sender = 0;
};

void noteSignal(int number, siginfo_t *info, void *)
{
    const int savedErrno = errno;
    // A code above 0 means the kernel raised it; at or below, a process did with kill() or the like.
    const ReceivedSignal received{number, info != nullptr && info->si_code <= 0 ? info->si_pid : 0};
    // A full pipe already holds an unread signal: dropping this one loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &received, sizeof received);
    errno = savedErrno;
}

QString signalName(int number)
{
    switch (number) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGHUP: return QStringLiteral("SIGHUP");
    }
    return QStringLiteral("signal %1").arg(number);
}

QString describe(const ReceivedSignal &received)
{
    QString description = signalName(received.number);
    if (received.sender == 0)
        return description;
    description += QStringLiteral(" from process %1").arg(received.sender);
    // Read now: the sender may be gone in a moment, and its number then names nothing.
    QFile command(QStringLiteral("/proc/%1/comm").arg(received.sender));
    if (command.open(QIODevice::ReadOnly))
        description += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(command.readAll().trimmed()));
    return description;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    Q_ASSERT(writeEnd == -1);
    // Close-on-exec, so no child the application starts holds the pipe.
    if (::pipe2(m_pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Quorvane cannot catch termination signals: %s", strerror(errno));
        return;
    }
    writeEnd = m_pipe[1];
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::drain);

    struct sigaction action{};
    action.sa_sigaction = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    for (std::size_t index = 0; index < handledSignals.size(); ++index)
        ::sigaction(handledSignals[index], &action, &m_previousHandlers[index]);
}

TerminationSignals::~TerminationSignals()
{
    if (m_pipe[0] == -1)
        return;
    for (std::size_t index = 0; index < handledSignals.size(); ++index)
        ::sigaction(handledSignals[index], &m_previousHandlers[index], nullptr);
    m_notifier.reset();
    writeEnd = -1;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void TerminationSignals::drain()
{
    std::optional<ReceivedSignal> first;
    ReceivedSignal next;
    while (::read(m_pipe[0], &next, sizeof next) == sizeof next) {
        if (!first)
            first = next;
    }
    if (first)
        emit received(describe(*first));
}
