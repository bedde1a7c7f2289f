// One pass of the watch loop over a watched folder of 500 meetings in which nothing changed, through the
// workspace view model (the scan of the folder, its write-back and the reload of the recording list), against
// the inbox watcher's own scan of the same folder. Each run scans and then passes, so that a busy machine slows
// both alike. Meanwhile a 10 ms timer on the main thread measures how long the main thread was kept from its
// events at most: the window stays responsive while the loop polls.

#include "BackgroundWork.h"
#include "ViewModelBenchmark.h"
#include "WorkspaceFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace {

QString g_library;
ViewModelRuns g_runs;

// The watched library, its view model and the watcher's own fingerprints of its last scan.
struct WatchedLibrary {
    std::unique_ptr<WorkspaceFixture> fixture = std::make_unique<WorkspaceFixture>();
    std::unique_ptr<RecordingWorkspaceViewModel> viewModel;
    QHash<QString, RecordingInboxWatcher::Fingerprint> fingerprints;

    RecordingSource source() const { return RecordingSourceStore(fixture->whisper.settings).sources().value(0); }
};

// Imports the library and turns its watching on; a first pass takes the fingerprints the next compares with.
std::optional<std::string> watchLibrary(WatchedLibrary &watched)
{
    RecordingWorkspaceViewModel::Collaborators collaborators = watched.fixture->collaborators();
    // Passes come from the benchmark alone.
    collaborators.watchInterval = std::chrono::hours(1);
    watched.viewModel = watched.fixture->makeViewModel(std::move(collaborators));
    watched.viewModel->importFolderInBackground(g_library);
    while (watched.viewModel->isImporting())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoro::waitFor(watched.viewModel->setWatching(true, g_library));
    QCoro::waitFor(watched.viewModel->scanWatchedRecordingSourcesNow());
    if (watched.source().knownRecordingIDs.size() != generatedMeetingCount
        || watched.viewModel->recordingChoices().size() != generatedMeetingCount)
        return "the library was not watched with every meeting known";
    return std::nullopt;
}

// The watcher's own scan of the watched folder, on a worker of the pool the pass scans on.
std::optional<double> scanMilliseconds(benchmark::State &state, WatchedLibrary &watched)
{
    const RecordingSource source = watched.source();
    const QDateTime now = watched.fixture->now;
    QElapsedTimer timer;
    timer.start();
    const Result<RecordingInboxScanResult> scanned =
        runInBackground(BackgroundPriority::utility, [source, now, previous = watched.fingerprints] {
            return RecordingInboxWatcher().scan(source, RecordingFolderParser(), previous, now);
        }).result();
    const double milliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (!scanned || scanned->recognizedRecordingIDs.size() != generatedMeetingCount) {
        state.SkipWithError("the watcher did not recognize every meeting");
        return std::nullopt;
    }
    watched.fingerprints = scanned->fingerprints;
    return milliseconds;
}

// One pass through the view model, four seconds after the last, until the reloaded list is applied.
std::optional<ViewModelRun> passMilliseconds(benchmark::State &state, WatchedLibrary &watched)
{
    watched.fixture->now = watched.fixture->now.addSecs(4);
    const std::optional<QString> notice = watched.viewModel->watchedRecordingNotice();
    QElapsedTimer timer;
    timer.start();
    MainThreadLateness lateness;
    QCoro::waitFor(watched.viewModel->scanWatchedRecordingSourcesNow());
    const ViewModelRun run{static_cast<double>(timer.nsecsElapsed()) / 1e6, lateness.longestMilliseconds()};
    if (watched.source().lastScanAt != watched.fixture->now || watched.viewModel->watchedRecordingNotice() != notice
        || watched.viewModel->recordingChoices().size() != generatedMeetingCount) {
        state.SkipWithError("the pass did not scan the folder, reported a meeting, or lost one from the list");
        return std::nullopt;
    }
    return run;
}

void passAgainstScan(benchmark::State &state)
{
    WatchedLibrary watched;
    if (const std::optional<std::string> failure = watchLibrary(watched)) {
        state.SkipWithError(failure->c_str());
        return;
    }
    runAlternately(state, g_runs, [&] { return scanMilliseconds(state, watched); },
                   [&] { return passMilliseconds(state, watched); });
}

} // namespace

int main(int argc, char *argv[])
{
    return runViewModelBenchmark(argc, argv,
                                 {"watch_pass", "watcher's scan", "pass through the view model", "pass", 10},
                                 "watch_pass_against_scan_500_meetings", passAgainstScan, g_library, g_runs);
}
