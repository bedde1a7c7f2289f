#pragma once

#include <QString>
#include <QStringList>

// The whisper-tool stand-in built with the tests (support/tools/whisper_stand_in.cpp); its environment
// variables choose how it behaves.
QString whisperStandInPath();

// Sets one of the stand-in's WHISPER_STAND_IN_* variables in this process (children inherit it) for as long
// as the object lives, then restores the earlier value.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *name, const QByteArray &value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    QByteArray m_name;
    bool m_wasSet;
    QByteArray m_previous;
};

// The lines the stand-in logged ("argument -m", "environment LD_LIBRARY_PATH=/x", "accepted audio", ...).
QStringList readStandInLog(const QString &logPath);

// Waits up to `timeoutMs` for the log to hold `line`; true when it does.
bool waitForStandInLogLine(const QString &logPath, const QString &line, int timeoutMs = 10000);
