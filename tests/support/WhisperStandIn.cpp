#include "WhisperStandIn.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

QString whisperStandInPath()
{
    return QStringLiteral(WHISPER_STAND_IN_PATH);
}

ScopedEnvironment::ScopedEnvironment(const char *name, const QByteArray &value)
    : m_name(name)
    , m_wasSet(qEnvironmentVariableIsSet(name))
    , m_previous(qgetenv(name))
{
    qputenv(name, value);
}

ScopedEnvironment::~ScopedEnvironment()
{
    // An unset variable and an empty one both read as empty, so only the flag tells them apart.
    if (m_wasSet)
        qputenv(m_name.constData(), m_previous);
    else
        qunsetenv(m_name.constData());
}

QStringList readStandInLog(const QString &logPath)
{
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool waitForStandInLogLine(const QString &logPath, const QString &line, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!readStandInLog(logPath).contains(line)) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

qint64 standInLoggedPid(const QString &logPath)
{
    for (const QString &line : readStandInLog(logPath)) {
        if (line.startsWith(QStringLiteral("pid ")))
            return line.mid(4).toLongLong();
    }
    return 0;
}

bool standInProcessIsRunning(qint64 pid)
{
    // Signal 0 only checks for the process; an error other than ESRCH, such as EPERM, still means
    // that it exists. Zero and negative ids would address process groups.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

CapturedStandardStreams::CapturedStandardStreams()
{
    // Text buffered earlier must leave now, or it would land in the capture.
    std::fflush(stdout);
    std::fflush(stderr);
    QByteArray name = QFile::encodeName(QDir::tempPath()) + "/quorvane-captured-XXXXXX";
    m_capture = ::mkstemp(name.data());
    if (m_capture < 0)
        return;
    ::unlink(name.constData());
    m_output = ::dup(STDOUT_FILENO);
    m_error = ::dup(STDERR_FILENO);
    ::dup2(m_capture, STDOUT_FILENO);
    ::dup2(m_capture, STDERR_FILENO);
}

CapturedStandardStreams::~CapturedStandardStreams()
{
    release();
}

QByteArray CapturedStandardStreams::release()
{
    if (m_capture < 0)
        return {};
    // Flushed while the streams still lead to the file, so that buffered text is caught.
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(m_output, STDOUT_FILENO);
    ::dup2(m_error, STDERR_FILENO);
    ::close(m_output);
    ::close(m_error);
    QByteArray caught;
    ::lseek(m_capture, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t count; (count = ::read(m_capture, buffer, sizeof buffer)) > 0;)
        caught.append(buffer, count);
    ::close(m_capture);
    // Makes a second release, such as the destructor's, do nothing.
    m_capture = -1;
    return caught;
}

bool processHasEnded(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    // "pid (name) state ...": the name may hold blanks and parentheses, the state follows the last ")".
    const QByteArray line = status.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    const char state = nameEnd >= 0 && nameEnd + 2 < line.size() ? line.at(nameEnd + 2) : 'X';
    return state == 'Z' || state == 'X';
}
