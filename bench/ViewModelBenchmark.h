#pragma once

// What the benchmarks share that time work of the workspace view model on a generated library of meetings
// against a baseline of the same work done directly, in the same run: a home of their own, runs that alternate
// the two, and a measure of how long the main thread is kept from its events while the view model works.

#include "BenchmarkRatio.h"
#include "GeneratedMeetings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

// As in the tests: nothing a benchmark does may reach the user's own settings or data.
inline void useHomeBelow(const QString &scratch)
{
    const QByteArray home = QFile::encodeName(scratch + QStringLiteral("/home"));
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    QStandardPaths::setTestModeEnabled(true);
}

// How late a 10 ms timer fires at most: the longest stretch the main thread spent without returning to its
// event loop, less the timer's own interval. Also how much of that stretch the thread itself ran: a stretch it
// mostly did not run was spent waiting, for a lock, another thread or a processor.
class MainThreadLateness {
public:
    static constexpr int tickMilliseconds = 10;

    MainThreadLateness()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(tickMilliseconds);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double late = lateSinceTick();
            if (late > m_longest) {
                m_longest = late;
                m_longestRan = ranSinceTick();
            }
            m_sinceTick.restart();
            m_threadTimeAtTick = threadMilliseconds();
        });
        m_sinceTick.start();
        m_threadTimeAtTick = threadMilliseconds();
        m_timer.start();
    }

    // Includes the stretch since the last tick, so a block at the very end counts too.
    double longestMilliseconds() const { return std::max(m_longest, lateSinceTick()); }
    // The thread's own processor time in the stretch that held the longest lateness, the timer's interval included.
    double longestRanMilliseconds() const { return lateSinceTick() > m_longest ? ranSinceTick() : m_longestRan; }

private:
    static double threadMilliseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }
    double lateSinceTick() const { return static_cast<double>(m_sinceTick.nsecsElapsed()) / 1e6 - tickMilliseconds; }
    double ranSinceTick() const { return threadMilliseconds() - m_threadTimeAtTick; }

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    double m_threadTimeAtTick = 0;
    double m_longest = 0;
    double m_longestRan = 0;
};

// One timing of the view model's work, and the longest main-thread block meanwhile.
struct ViewModelRun {
    double milliseconds = 0;
    double longestBlockMilliseconds = 0;
};

// What the runs gathered: the summed times of both sides, each run's pair, each measured run's longest block.
struct ViewModelRuns {
    double baselineMilliseconds = 0;
    double measuredMilliseconds = 0;
    QStringList pairs;
    QList<double> blockMilliseconds;
};

// Each iteration runs the baseline and then the view model's work, so that a busy machine slows both alike; the
// iteration's time is the view model's. Each side answers none once it has failed the state.
template <typename Baseline, typename Measured>
void runAlternately(benchmark::State &state, ViewModelRuns &runs, Baseline baseline, Measured measured)
{
    for (auto _ : state) {
        const std::optional<double> before = baseline();
        if (!before)
            return;
        const std::optional<ViewModelRun> after = measured();
        if (!after)
            return;
        runs.baselineMilliseconds += *before;
        runs.measuredMilliseconds += after->milliseconds;
        runs.pairs.append(QStringLiteral("%1/%2").arg(*before, 0, 'f', 0).arg(after->milliseconds, 0, 'f', 0));
        runs.blockMilliseconds.append(after->longestBlockMilliseconds);
        state.SetIterationTime(after->milliseconds / 1000);
    }
}

// The names a benchmark prints its figures under, and how many runs it sums.
struct ViewModelBenchmark {
    const char *name;
    const char *baselineLabel;
    const char *measuredLabel;
    // Of one run of the view model's work, for the line of blocks.
    const char *runLabel;
    // More runs for a short piece of work, so that one run slowed by a busy machine weighs less.
    int runs = 5;
};

// The whole program: a private home, the library (its folder into `library` before anything runs), the
// registered function the benchmark's number of times, the figures and, as the last line, "NAME: <ratio>x, <block> ms (goal: ...)".
// Its exit status is 0 only when the view model's work took at most 1.5 times the baseline's and never kept the
// main thread from its events for more than 50 ms.
inline int runViewModelBenchmark(int argc, char *argv[], const ViewModelBenchmark &names, const char *function,
                                 void (*run)(benchmark::State &), QString &library, const ViewModelRuns &runs)
{
    constexpr double goalRatio = 1.5;
    constexpr double goalBlockMilliseconds = 50;
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quorvane-bench-XXXXXX"));
    if (!scratch.isValid())
        return 1;
    useHomeBelow(scratch.path());

    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    const std::optional<QString> generated = generateMeetingLibrary(scratch.path());
    if (!generated) {
        std::printf("%s: could not generate the library (goal: <= 1.5x, <= 50 ms)\n", names.name);
        return 1;
    }
    library = *generated;

    benchmark::RegisterBenchmark(function, run)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(names.runs);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    if (reporter.failed || runs.baselineMilliseconds <= 0) {
        std::printf("%s: failed (goal: <= 1.5x, <= 50 ms)\n", names.name);
        return 1;
    }

    const double ratio = runs.measuredMilliseconds / runs.baselineMilliseconds;
    const double longestBlock = *std::ranges::max_element(runs.blockMilliseconds);
    QStringList blocks;
    for (double block : runs.blockMilliseconds)
        blocks.append(QString::number(block, 'f', 1));
    std::printf("%s: %.1f ms, %s: %.1f ms (summed over %lld runs)\n", names.baselineLabel, runs.baselineMilliseconds,
                names.measuredLabel, runs.measuredMilliseconds, static_cast<long long>(runs.blockMilliseconds.size()));
    std::printf("%s/%s of each run: %s ms\n", names.baselineLabel, names.runLabel,
                qPrintable(runs.pairs.join(QStringLiteral(", "))));
    std::printf("longest main-thread block of each %s: %s ms\n", names.runLabel,
                qPrintable(blocks.join(QStringLiteral(", "))));
    std::printf("%s: %.2fx, %.1f ms (goal: <= %.1fx, <= %.0f ms)\n", names.name, ratio, longestBlock, goalRatio,
                goalBlockMilliseconds);
    return ratio <= goalRatio && longestBlock <= goalBlockMilliseconds ? 0 : 1;
}
