#include "WhisperStandIn.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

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
