// Imports a generated folder of 500 meetings through the workspace view model, until the recording list is
// applied, and compares the time with the folder parser's own parse of the same folder. Meanwhile a 10 ms
// timer on the main thread measures how long the main thread was kept from its events at most: a window
// that stays responsive during an import is the point of parsing on a worker thread.

#include "BackgroundWork.h"
#include "BenchmarkRatio.h"
#include "GeneratedMeetings.h"
#include "WorkspaceFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr double goalRatio = 1.5;
constexpr double goalBlockMilliseconds = 50;
constexpr int tickMilliseconds = 10;

QString g_library;
double g_longestBlockMilliseconds = 0;

// How late a 10 ms timer fires at most: the longest stretch the main thread spent without returning to
// its event loop, less the timer's own interval.
class MainThreadLateness {
public:
    MainThreadLateness()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(tickMilliseconds);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, static_cast<double>(m_sinceTick.nsecsElapsed()) / 1e6 - tickMilliseconds);
            m_sinceTick.restart();
        });
        m_sinceTick.start();
        m_timer.start();
    }

    // Includes the stretch since the last tick, so a block at the very end counts too.
    double longestMilliseconds() const
    {
        return std::max(m_longest, static_cast<double>(m_sinceTick.nsecsElapsed()) / 1e6 - tickMilliseconds);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    double m_longest = 0;
};

// The parser's own time, on a worker of the pool the view model parses on, so that both figures are of a parse
// where the import runs it (the same parse took up to half as long again on the main thread here).
void parseOnWorker(benchmark::State &state)
{
    for (auto _ : state) {
        const std::optional<std::string> failure =
            runInBackground(BackgroundPriority::userInitiated, [] { return parseMeetingLibraryOnce(g_library); }).result();
        if (failure) {
            state.SkipWithError(failure->c_str());
            return;
        }
    }
}

void importThroughViewModel(benchmark::State &state)
{
    for (auto _ : state) {
        // Each import starts from nothing: a new private home with an empty archive and no remembered folder.
        state.PauseTiming();
        auto fixture = std::make_unique<WorkspaceFixture>();
        std::unique_ptr<RecordingWorkspaceViewModel> viewModel = fixture->makeViewModel();
        QEventLoop loop;
        QObject::connect(viewModel.get(), &RecordingWorkspaceViewModel::isImportingChanged, &loop, [&] {
            if (!viewModel->isImporting())
                loop.quit();
        });
        state.ResumeTiming();

        MainThreadLateness lateness;
        viewModel->importFolderInBackground(g_library);
        loop.exec();
        const double longestBlock = lateness.longestMilliseconds();

        state.PauseTiming();
        g_longestBlockMilliseconds = std::max(g_longestBlockMilliseconds, longestBlock);
        if (viewModel->recordingChoices().size() != generatedMeetingCount) {
            state.SkipWithError("the import did not list every meeting");
            return;
        }
        viewModel.reset();
        fixture.reset();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // As in the tests: nothing here may reach the user's own settings or data.
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quorvane-bench-XXXXXX"));
    if (!scratch.isValid())
        return 1;
    const QByteArray home = QFile::encodeName(scratch.filePath(QStringLiteral("home")));
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    QStandardPaths::setTestModeEnabled(true);

    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    const std::optional<QString> library = generateMeetingLibrary(scratch.path());
    if (!library) {
        std::puts("workspace_import: could not generate the library (goal: <= 1.5x, <= 50 ms)");
        return 1;
    }
    g_library = *library;

    benchmark::RegisterBenchmark("parse_500_meetings", parseOnWorker)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    benchmark::RegisterBenchmark("import_500_meetings", importThroughViewModel)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);

    const auto parse = reporter.milliseconds.find("parse_500_meetings");
    const auto import = reporter.milliseconds.find("import_500_meetings");
    if (reporter.failed || parse == reporter.milliseconds.end() || import == reporter.milliseconds.end()) {
        std::puts("workspace_import: failed (goal: <= 1.5x, <= 50 ms)");
        return 1;
    }
    const double ratio = import->second / parse->second;
    std::printf("parse: %.1f ms, import through the view model: %.1f ms, longest main-thread block: %.1f ms\n",
                parse->second, import->second, g_longestBlockMilliseconds);
    std::printf("workspace_import: %.2fx, %.1f ms (goal: <= %.1fx, <= %.0f ms)\n", ratio, g_longestBlockMilliseconds,
                goalRatio, goalBlockMilliseconds);
    return ratio <= goalRatio && g_longestBlockMilliseconds <= goalBlockMilliseconds ? 0 : 1;
}
