#pragma once

// What every benchmark program here does once its benchmarks are registered: run them, and compare the
// wall-clock times of a faster run with a slower baseline measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Keeps the wall-clock time of each benchmark so that two can be compared once both have run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                failed = true;
            else
                milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> milliseconds;
    bool failed = false;
};

// The last line of a benchmark that could not measure, "NAME: failed, <reason> (goal: <goal>)"; the exit status.
inline int reportFailure(const char *name, const char *reason, const char *goal)
{
    std::fflush(stdout);
    std::printf("%s: failed, %s (goal: %s)\n", name, reason, goal);
    return 1;
}

// Runs the registered benchmarks and prints both times, then the times of the benchmarks in `alsoShown` (name
// and label) that the ratio leaves out, and, as the last line, "NAME: <ratio>x (goal: >= Gx)" with the ratio
// of the baseline's time to the measured one. The exit status of the program: 0 only when the goal is reached.
inline int runAndCompare(const char *name, const std::string &measured, const char *measuredLabel,
                         const std::string &baseline, const char *baselineLabel, double goal,
                         const std::vector<std::pair<std::string, const char *>> &alsoShown = {})
{
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto fast = reporter.milliseconds.find(measured);
    const auto slow = reporter.milliseconds.find(baseline);
    if (reporter.failed || fast == reporter.milliseconds.end() || slow == reporter.milliseconds.end()) {
        std::fflush(stdout);
        std::printf("%s: failed (goal: >= %.0fx)\n", name, goal);
        return 1;
    }
    const double ratio = slow->second / fast->second;
    std::printf("%s: %.1f ms, %s: %.1f ms\n", measuredLabel, fast->second, baselineLabel, slow->second);
    for (const auto &[other, label] : alsoShown) {
        if (const auto time = reporter.milliseconds.find(other); time != reporter.milliseconds.end())
            std::printf("%s: %.1f ms (%.1fx)\n", label, time->second, slow->second / time->second);
    }
    std::printf("%s: %.1fx (goal: >= %.0fx)\n", name, ratio, goal);
    return ratio >= goal ? 0 : 1;
}
