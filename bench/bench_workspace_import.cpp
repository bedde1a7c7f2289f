// Imports a generated folder of 500 meetings through the workspace's controllers, until the recording list is
// applied, and compares the time with the folder parser's own parse of the same folder. Each run parses and
// then imports, so that a busy machine slows both alike. Meanwhile a 10 ms timer on the main thread measures
// how long the main thread was kept from its events at most: a window that stays responsive during an import
// is the point of parsing on a worker thread.

#include "ViewModelBenchmark.h"
#include "WorkspaceFixture.h"
#include "workspace/BackgroundWork.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingsController.h"
#include "workspace/WorkspaceControllers.h"

#include <QElapsedTimer>
#include <QEventLoop>

#include <memory>
#include <optional>

namespace {

QString g_library;
ViewModelRuns g_runs;

// The parser's own time, on a worker of the pool the import parses on, so that both figures are of a
// parse where the import runs it (the same parse took up to half as long again on the main thread here).
std::optional<double> parseOnWorkerMilliseconds(benchmark::State &state)
{
    QElapsedTimer timer;
    timer.start();
    const Result<std::optional<std::string>> failure =
        runInBackground(BackgroundPriority::userInitiated, [] { return parseMeetingLibraryOnce(g_library); }).result();
    if (!failure || *failure) {
        state.SkipWithError(failure ? (*failure)->c_str() : qPrintable(failure.error().message));
        return std::nullopt;
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// One import into a new private home with an empty archive and no remembered folder, until the list is
// applied.
std::optional<ViewModelRun> importMilliseconds(benchmark::State &state)
{
    auto fixture = std::make_unique<WorkspaceFixture>();
    std::unique_ptr<WorkspaceControllers> controllers = fixture->makeControllers();
    QEventLoop loop;
    QObject::connect(&controllers->recordings(), &RecordingsController::isImportingChanged, &loop, [&] {
        if (!controllers->recordings().isImporting())
            loop.quit();
    });

    QElapsedTimer timer;
    timer.start();
    MainThreadLateness lateness;
    controllers->recordingImport().importFolderInBackground(g_library);
    loop.exec();
    const ViewModelRun run{static_cast<double>(timer.nsecsElapsed()) / 1e6, lateness.longestMilliseconds()};
    if (controllers->recordings().recordingChoices().size() != generatedMeetingCount) {
        state.SkipWithError("the import did not list every meeting");
        return std::nullopt;
    }
    return run;
}

void importAgainstParse(benchmark::State &state)
{
    runAlternately(state, g_runs, [&] { return parseOnWorkerMilliseconds(state); },
                   [&] { return importMilliseconds(state); });
}

} // namespace

int main(int argc, char *argv[])
{
    return runViewModelBenchmark(argc, argv, {"workspace_import", "parse", "import through the view model", "import"},
                                 "import_against_parse_500_meetings", importAgainstParse, g_library, g_runs);
}
