#pragma once

// What the benchmarks of typing into the archive search share: 1,000 generated transcripts written into an
// archive folder, the ten-letter query typed one key at a time, and the baseline, the transcript store searching
// each prefix of the query itself.

#include "BenchmarkRatio.h"
#include "GeneratedTranscripts.h"
#include "TranscriptBuilders.h"
#include "services/TranscriptSearch.h"
#include "services/TranscriptStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>

constexpr int generatedArchiveTranscriptCount = 1000;
// Ten characters that every generated meeting holds at every prefix, in its text and in its captions.
inline const QString typedArchiveQuery = QStringLiteral("before the");

inline bool writeGeneratedArchive(const QString &archive)
{
    for (int number = 0; number < generatedArchiveTranscriptCount; ++number) {
        const QString path =
            archive + QStringLiteral("/Transcripts/Recording-%1.quorvane.json").arg(number, 64, 16, QLatin1Char('0'));
        if (!writeTranscriptFile(path, generatedTranscript(number)))
            return false;
    }
    return true;
}

// Every keystroke finds every meeting in its text and in its captions.
inline bool foundEveryGeneratedMeeting(qsizetype hits)
{
    return hits == 2 * generatedArchiveTranscriptCount;
}

// A keystroke's hits beyond the first screenful are read in the background: waits on the window's thread, handling
// its events, until `shown` lists every meeting. False when that takes over a minute.
template <typename Shown>
bool waitForEveryGeneratedMeeting(Shown shown)
{
    QDeadlineTimer deadline(60000);
    while (!foundEveryGeneratedMeeting(shown())) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// The baseline: the store searching each prefix of the query on its own.
inline void searchEveryPrefixInTheStore(benchmark::State &state, const TranscriptStore &store)
{
    for (auto _ : state) {
        for (qsizetype typed = 1; typed <= typedArchiveQuery.size(); ++typed) {
            const Result<QList<TranscriptSearchResult>> hits =
                store.search().searchTranscripts(typedArchiveQuery.left(typed), std::nullopt);
            if (!hits || !foundEveryGeneratedMeeting(hits->size())) {
                state.SkipWithError("the store's search did not find every meeting");
                return;
            }
            benchmark::DoNotOptimize(hits);
        }
    }
}

// The whole run: the store's search and then `measured` (registered as `function`), ten times each. Prints the
// time per keystroke of both, with `detail` after them when given, and, as the last line, "NAME: <ratio> (goal:
// <= G)" with the ratio of the measured time to the store's. The exit status: 0 only when the goal is reached.
template <typename Measured>
int compareKeystrokesWithTheStore(const char *name, const TranscriptStore &store, const char *function,
                                  const char *measuredLabel, Measured measured, double goal,
                                  const std::function<std::string()> &detail = {})
{
    benchmark::RegisterBenchmark("store_search", [&store](benchmark::State &state) {
        searchEveryPrefixInTheStore(state, store);
    })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
    benchmark::RegisterBenchmark(function, measured)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);

    char goalText[32];
    std::snprintf(goalText, sizeof goalText, "<= %.1f", goal);
    const auto storeTime = reporter.milliseconds.find("store_search");
    const auto measuredTime = reporter.milliseconds.find(function);
    if (reporter.failed || storeTime == reporter.milliseconds.end() || measuredTime == reporter.milliseconds.end())
        return reportFailure(name, "a run did not complete", goalText);
    const double keystrokes = static_cast<double>(typedArchiveQuery.size());
    const double ratio = measuredTime->second / storeTime->second;
    std::printf("per keystroke: %s %.2f ms, store's own search %.2f ms", measuredLabel, measuredTime->second / keystrokes,
                storeTime->second / keystrokes);
    if (detail)
        std::printf(" %s", detail().c_str());
    std::printf("\n");
    std::printf("%s: %.2f (goal: <= %.1f)\n", name, ratio, goal);
    return ratio <= goal ? 0 : 1;
}
