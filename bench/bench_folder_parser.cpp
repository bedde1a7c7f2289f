// Parses a generated folder of 500 meetings and compares the time with reading the same media durations the
// way a script would: one ffprobe process per media file.

#include "BenchmarkRatio.h"
#include "GeneratedMeetings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// The failure message in main spells this ratio out as text, so the two have to change together.
constexpr double goal = 10.0;

// Set in main before the benchmarks run, since probeEachMediaFile is registered as a plain
// function that receives only the state.
QString g_library;

void probeEachMediaFile(benchmark::State &state)
{
    for (auto _ : state) {
        int timed = 0;
        QDirIterator files(g_library, {QStringLiteral("*.m4a")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QProcess probe;
            probe.start(QStringLiteral("ffprobe"),
                        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                         QStringLiteral("format=duration"), QStringLiteral("-of"),
                         QStringLiteral("default=noprint_wrappers=1:nokey=1"), QStringLiteral("file:") + files.next()});
            // No time limit, and the next process starts only after this one ends, so the probes
            // never overlap.
            probe.waitForFinished(-1);
            bool isNumber = false;
            const double seconds = probe.readAllStandardOutput().trimmed().toDouble(&isNumber);
            // Empty output, as when ffprobe cannot start, or text such as "N/A" is no number and
            // adds 0.
            timed += isNumber && seconds > 0;
        }
        // Without this check, a missing ffprobe would fail quickly on each file and pass for a
        // fast baseline.
        if (timed != generatedMeetingCount * generatedMediaPerMeeting) {
            state.SkipWithError("ffprobe did not report every duration");
            return;
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quorvane-bench-XXXXXX"));
    const std::optional<QString> library = scratch.isValid() ? generateMeetingLibrary(scratch.path()) : std::nullopt;
    if (!library) {
        std::puts("folder_parser: could not generate the library (goal: >= 10x)");
        return 1;
    }
    g_library = *library;

    // Wall-clock time: the baseline's work happens in child processes, which CPU time of this one misses.
    benchmark::RegisterBenchmark("parse_500_meetings", [](benchmark::State &state) { parseMeetingLibrary(state, g_library); })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    // A single pass already starts one process for each generated media file. The runAndCompare
    // call repeats both registered names.
    benchmark::RegisterBenchmark("ffprobe_per_media_file", probeEachMediaFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    return runAndCompare("folder_parser", "parse_500_meetings", "parse", "ffprobe_per_media_file", "one ffprobe per media file", goal);
}
