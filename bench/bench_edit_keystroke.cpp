// Types 200 single characters into one turn of a two-hour meeting's transcript (about 1,500 turns) through the
// view model, each keystroke saved as the open recording's transcript by its writer, and compares the cost of a
// keystroke with a bare atomic write of the same document bytes in the same folder. A keystroke may cost at
// most twice the bare write, and 95 of 100 keystrokes must take less than a frame (16 ms).

#include "EditedMeeting.h"
#include "TimingSamples.h"
#include "platform/FileContents.h"
#include "platform/HeapRetention.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int keystrokeCount = 200;
constexpr double ratioGoal = 2.0;
constexpr double percentileGoalMilliseconds = 16.0;

struct Bench {
    EditedMeeting meeting;
    Samples keystrokes;
    Samples bareWrites;
};

Bench *g_bench = nullptr;

// Each keystroke is followed by a bare write of the bytes it saved, so that both meet the same load of the
// machine and its disk.
void typeIntoOneTurn(benchmark::State &state)
{
    WorkspaceControllers &controllers = *g_bench->meeting.controllers;
    const QString savedPath = *controllers.recordings().currentSavedTranscriptURL();
    const QString barePath = savedPath + QStringLiteral(".bare");
    QString text = controllers.transcriptSession().transcriptBlocks().at(EditedMeeting::typedTurn).text.toString();
    int typed = 0;
    for (auto _ : state) {
        text.insert(text.size() / 2, QLatin1Char("abcdefghij"[typed++ % 10]));
        auto start = std::chrono::steady_clock::now();
        controllers.transcriptSession().updateTranscriptBlock(EditedMeeting::typedTurn, text);
        const double keystroke = millisecondsSince(start);
        state.SetIterationTime(keystroke / 1000.0);
        g_bench->keystrokes.milliseconds.push_back(keystroke);

        state.PauseTiming();
        const Result<QByteArray> saved = readFileContents(savedPath);
        start = std::chrono::steady_clock::now();
        const VoidResult written = saved ? writeFileAtomically(barePath, *saved) : VoidResult();
        g_bench->bareWrites.milliseconds.push_back(millisecondsSince(start));
        state.ResumeTiming();
        if (!saved || !written) {
            state.SkipWithError("the saved bytes could not be read or written again");
            return;
        }
    }
    controllers.transcriptSession().finishTypedTextSaving();
    if (controllers.statusAlerts().statusText() != QStringLiteral("Edits saved locally"))
        state.SkipWithError("a keystroke was not saved");
}

} // namespace

int main(int argc, char *argv[])
{
    // As the application does.
    retainLargeHeapBlocks();
    QCoreApplication application(argc, argv);
    // Below the fixture's private home, never in the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);

    Bench bench;
    g_bench = &bench;
    if (!bench.meeting.open()) {
        std::puts("edit_keystroke: the transcript could not be saved (goal: <= 2x a bare atomic write, p95 < 16 ms)");
        return 1;
    }
    std::printf("transcript of %d turns, %.1f KB of body\n", twoHourMeetingTurnCount,
                bench.meeting.controllers->shownTranscript().transcript()->body.toUtf8().size() / 1024.0);

    benchmark::RegisterBenchmark("keystroke", typeIntoOneTurn)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(keystrokeCount);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (bench.keystrokes.milliseconds.size() != keystrokeCount || bench.bareWrites.milliseconds.size() != keystrokeCount) {
        std::puts("edit_keystroke: failed (goal: <= 2x a bare atomic write, p95 < 16 ms)");
        return 1;
    }
    const double ratio = bench.keystrokes.mean() / bench.bareWrites.mean();
    const double percentile = bench.keystrokes.percentile95();
    std::printf("keystroke: mean %.2f ms, 95th percentile %.2f ms; bare atomic write: mean %.2f ms, 95th percentile %.2f ms\n",
                bench.keystrokes.mean(), percentile, bench.bareWrites.mean(), bench.bareWrites.percentile95());
    std::printf("edit_keystroke: %.2fx a bare atomic write, p95 %.2f ms (goal: <= %.0fx, p95 < %.0f ms)\n", ratio,
                percentile, ratioGoal, percentileGoalMilliseconds);
    return ratio <= ratioGoal && percentile < percentileGoalMilliseconds ? 0 : 1;
}
