#include "WhisperStandIn.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <csignal>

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
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}
