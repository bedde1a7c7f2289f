#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <optional>
#include <stop_token>
#include <thread>
#include <type_traits>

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

// Catches what this process and its children write to the standard output and error streams while the
// object lives; `text` tells what was caught once it is destroyed or `release`d.
class CapturedStandardStreams {
public:
    CapturedStandardStreams();
    ~CapturedStandardStreams();
    CapturedStandardStreams(const CapturedStandardStreams &) = delete;
    CapturedStandardStreams &operator=(const CapturedStandardStreams &) = delete;

    // Puts the streams back and returns what was written to them meanwhile.
    QByteArray release();

private:
    int m_capture = -1;
    int m_output = -1;
    int m_error = -1;
};

// True once the process has ended: it is gone, or a zombie that its parent has not reaped yet.
bool processHasEnded(qint64 pid);

// The lines the stand-in logged ("argument -m", "environment LD_LIBRARY_PATH=/x", "accepted audio", ...).
QStringList readStandInLog(const QString &logPath);

// Waits up to `timeoutMs` for the log to hold `line`; true when it does.
bool waitForStandInLogLine(const QString &logPath, const QString &line, int timeoutMs = 10000);

// True while the process exists (a zombie counts as gone only once reaped).
bool standInProcessIsRunning(qint64 pid);

// The process id the stand-in logged ("pid N"), or 0.
qint64 standInLoggedPid(const QString &logPath);

template <typename T>
struct StoppedRun {
    std::optional<T> result;
    bool sawLine = false;      // the log held the line before the stop
    qint64 childPid = 0;       // as logged by the stand-in
    bool childWasRunning = false;
    qint64 millisecondsAfterStop = 0;
};

// Runs `work` with a stop token on a thread of its own, stops it once the stand-in's log holds `line` (or
// after the wait for it timed out), and waits for `work` to end.
template <typename Work>
auto runStoppedAtLogLine(const QString &logPath, const QString &line, Work work)
    -> StoppedRun<std::invoke_result_t<Work, std::stop_token>>
{
    StoppedRun<std::invoke_result_t<Work, std::stop_token>> run;
    std::stop_source stop;
    std::thread worker([&] { run.result = work(stop.get_token()); });
    run.sawLine = waitForStandInLogLine(logPath, line);
    run.childPid = standInLoggedPid(logPath);
    run.childWasRunning = standInProcessIsRunning(run.childPid);
    QElapsedTimer timer;
    timer.start();
    stop.request_stop();
    worker.join();
    run.millisecondsAfterStop = timer.elapsed();
    return run;
}
