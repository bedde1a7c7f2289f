#include "services/CancellableProcess.h"

#include "models/TextLines.h"

#include <QProcess>
#include <QThread>

#include <chrono>
#include <csignal>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

using Clock = std::chrono::steady_clock;

// How long the run waits, after the kill, for the group to be gone: only as long as its members take to die,
// unless they stay behind as zombies that nobody reaps.
constexpr auto killedGroupWait = 1s;
// How often the waiting thread looks at the stop request while the child runs.
constexpr int waitSliceMilliseconds = 50;
// How much of the end of the child's error output is kept, and how many of its lines are handed on.
constexpr qsizetype keptErrorOutputBytes = 4096;
constexpr qsizetype keptErrorLines = 5;

// Ends a stopped child's process group: the polite request at once, the kill once the grace period is over.
// The child made itself the group's leader before it ran its program, so the group is named by its id. Only
// the waiting thread signals, and the id cannot name another group while any member of this one lives.
class GroupTermination {
public:
    GroupTermination(pid_t group, std::chrono::milliseconds gracePeriod)
        : m_group(group)
        , m_gracePeriod(gracePeriod)
    {
    }

    // Called at every look at a stopped run.
    void advance()
    {
        const Clock::time_point now = Clock::now();
        if (m_stage == Stage::running) {
            ::kill(-m_group, SIGTERM);
            m_stage = Stage::requested;
            m_stageSince = now;
        } else if (m_stage == Stage::requested && now - m_stageSince >= m_gracePeriod) {
            ::kill(-m_group, SIGKILL);
            m_stage = Stage::killed;
            m_stageSince = now;
        }
    }

    // Whether the run waits on for the rest of the group, once the child itself has ended.
    bool groupRemains() const
    {
        if (m_stage == Stage::killed && Clock::now() - m_stageSince >= killedGroupWait)
            return false;
        return ::kill(-m_group, 0) == 0;
    }

private:
    enum class Stage { running, requested, killed };

    pid_t m_group;
    std::chrono::milliseconds m_gracePeriod;
    Stage m_stage = Stage::running;
    Clock::time_point m_stageSince;
};

} // namespace

Result<qint32> CancellableProcess::run(const QString &executablePath, const QStringList &arguments,
                                       const std::optional<QProcessEnvironment> &environment,
                                       std::stop_token stopToken)
{
    m_errorOutputEnd.clear();
    m_errorOutputCut = false;
    if (stopToken.stop_requested())
        return std::unexpected(Error::cancelled());

    QProcess process;
    process.setProgram(executablePath);
    process.setArguments(arguments);
    if (environment)
        process.setProcessEnvironment(*environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    if (stopToken.stop_requested())
        return std::unexpected(Error::cancelled());
    process.start();
    if (!process.waitForStarted(-1))
        return std::unexpected(Error::failure(process.errorString()));
    GroupTermination termination(static_cast<pid_t>(process.processId()), m_terminationGracePeriod);
    while (!process.waitForFinished(waitSliceMilliseconds) && process.state() != QProcess::NotRunning) {
        keepEndOfErrorOutput(process.readAllStandardError());
        if (stopToken.stop_requested())
            termination.advance();
    }
    keepEndOfErrorOutput(process.readAllStandardError());

    if (stopToken.stop_requested()) {
        // The child has ended, but what it started may not have: a wrapper dies at the request while its tool
        // ignores it. The rest of the group gets the rest of the grace period, then is killed.
        termination.advance();
        while (termination.groupRemains()) {
            QThread::msleep(waitSliceMilliseconds);
            termination.advance();
        }
        // A terminated child always ends here, whatever status it left.
        return std::unexpected(Error::cancelled());
    }
    // For a child ended by a signal the exit code holds the signal's number.
    return static_cast<qint32>(process.exitCode());
}

void CancellableProcess::keepEndOfErrorOutput(const QByteArray &output)
{
    m_errorOutputEnd += output;
    if (m_errorOutputEnd.size() > keptErrorOutputBytes) {
        m_errorOutputEnd = m_errorOutputEnd.right(keptErrorOutputBytes);
        m_errorOutputCut = true;
    }
}

QString CancellableProcess::lastErrorLines() const
{
    QStringList lines = splitLines(QString::fromUtf8(m_errorOutputEnd));
    // Where the start was cut away, the first line is only the end of one.
    if (m_errorOutputCut && !lines.isEmpty())
        lines.removeFirst();
    QStringList kept;
    for (const QString &line : std::as_const(lines)) {
        if (const std::optional<QString> text = trimmedNonempty(line))
            kept.append(*text);
    }
    return kept.mid(std::max<qsizetype>(0, kept.size() - keptErrorLines)).join(QLatin1Char('\n'));
}
