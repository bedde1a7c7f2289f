#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

// Shows the runs as the console reporter does and keeps each benchmark's wall-clock seconds per iteration,
// so that a benchmark program can compare its figures with its goal once everything has run.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                failed = true;
            else if (run.iterations > 0)
                seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> seconds;
    bool failed = false;
};
