// Imports a generated folder of 500 meetings through the workspace view model, until the recording list is
// applied, and compares the time with the folder parser's own parse of the same folder. Each run parses and
// then imports, so that a busy machine slows both alike. Meanwhile a 10 ms timer on the main thread measures
// how long the main thread was kept from its events at most: a window that stays responsive during an import
// is the point of parsing on a worker thread.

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
QStringList g_runs;
double g_parseMilliseconds = 0;
double g_importMilliseconds = 0;
QList<double> g_blockMilliseconds;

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

// The parser's own time, on a worker of the pool the view model parses on, so that both figures are of a
// parse where the import runs it (the same parse took up to half as long again on the main thread here).
std::optional<double> parseOnWorkerMilliseconds(benchmark::State &state)
{
    QElapsedTimer timer;
    timer.start();
    const std::optional<std::string> failure =
        runInBackground(BackgroundPriority::userInitiated, [] { return parseMeetingLibraryOnce(g_library); }).result();
    if (failure) {
        state.SkipWithError(failure->c_str());
        return std::nullopt;
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// One import into a new private home with an empty archive and no remembered folder, until the list is
// applied; its time, and the longest main-thread block into g_blockMilliseconds.
std::optional<double> importMilliseconds(benchmark::State &state)
{
    auto fixture = std::make_unique<WorkspaceFixture>();
    std::unique_ptr<RecordingWorkspaceViewModel> viewModel = fixture->makeViewModel();
    QEventLoop loop;
    QObject::connect(viewModel.get(), &RecordingWorkspaceViewModel::isImportingChanged, &loop, [&] {
        if (!viewModel->isImporting())
            loop.quit();
    });

    QElapsedTimer timer;
    timer.start();
    MainThreadLateness lateness;
    viewModel->importFolderInBackground(g_library);
    loop.exec();
    const double milliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    g_blockMilliseconds.append(lateness.longestMilliseconds());
    if (viewModel->recordingChoices().size() != generatedMeetingCount) {
        state.SkipWithError("the import did not list every meeting");
        return std::nullopt;
    }
    return milliseconds;
}

// Each iteration parses and then imports, so that both see the same load of the machine; the iteration's
// time is the import's.
void importAgainstParse(benchmark::State &state)
{
    for (auto _ : state) {
        const std::optional<double> parse = parseOnWorkerMilliseconds(state);
        if (!parse)
            return;
        const std::optional<double> import = importMilliseconds(state);
        if (!import)
            return;
        g_parseMilliseconds += *parse;
        g_importMilliseconds += *import;
        g_runs.append(QStringLiteral("%1/%2").arg(*parse, 0, 'f', 0).arg(*import, 0, 'f', 0));
        state.SetIterationTime(*import / 1000);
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

    benchmark::RegisterBenchmark("import_against_parse_500_meetings", importAgainstParse)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    if (reporter.failed || g_parseMilliseconds <= 0) {
        std::puts("workspace_import: failed (goal: <= 1.5x, <= 50 ms)");
        return 1;
    }

    const double ratio = g_importMilliseconds / g_parseMilliseconds;
    const double longestBlock = *std::ranges::max_element(g_blockMilliseconds);
    QStringList blocks;
    for (double block : std::as_const(g_blockMilliseconds))
        blocks.append(QString::number(block, 'f', 1));
    std::printf("parse: %.1f ms, import through the view model: %.1f ms (summed over %lld runs)\n",
                g_parseMilliseconds, g_importMilliseconds, static_cast<long long>(g_blockMilliseconds.size()));
    std::printf("parse/import of each run: %s ms\n", qPrintable(g_runs.join(QStringLiteral(", "))));
    std::printf("longest main-thread block of each import: %s ms\n", qPrintable(blocks.join(QStringLiteral(", "))));
    std::printf("workspace_import: %.2fx, %.1f ms (goal: <= %.1fx, <= %.0f ms)\n", ratio, longestBlock, goalRatio,
                goalBlockMilliseconds);
    return ratio <= goalRatio && longestBlock <= goalBlockMilliseconds ? 0 : 1;
}
