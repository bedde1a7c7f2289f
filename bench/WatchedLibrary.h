#pragma once

// A generated library watched through the workspace view model, and the two halves of a watch benchmark: the
// inbox scanner's own scan of the folder, and one pass of the view model's watch loop over it.

#include "ViewModelBenchmark.h"
#include "WorkspaceFixture.h"
#include "services/RecordingFolderParser.h"
#include "services/RecordingInboxScanner.h"
#include "services/RecordingSourceStore.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/BackgroundWork.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/RecordingsController.h"
#include "workspace/WorkspaceCollaborators.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <expected>
#include <memory>
#include <string>

// The watched library, its view model and the scanner's own fingerprints of its last scan.
struct WatchedLibrary {
    int meetingCount = generatedMeetingCount;
    std::unique_ptr<WorkspaceFixture> fixture = std::make_unique<WorkspaceFixture>();
    std::unique_ptr<RecordingWorkspaceViewModel> viewModel;
    QHash<QString, RecordingInboxScanner::Fingerprint> fingerprints;

    RecordingSource source() const { return RecordingSourceStore(fixture->whisper.settings).sources().value(0); }
};

// Imports the library and turns its watching on; a first pass takes the fingerprints the next compares with.
// Why it fell short, when it did.
inline std::optional<std::string> watchLibrary(WatchedLibrary &watched, const QString &library)
{
    WorkspaceCollaborators collaborators = watched.fixture->collaborators();
    // Passes come from the benchmark alone.
    collaborators.watchInterval = std::chrono::hours(1);
    watched.viewModel = watched.fixture->makeViewModel(std::move(collaborators));
    watched.viewModel->recordingImport().importFolderInBackground(library);
    while (watched.viewModel->recordings().isImporting())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoro::waitFor(watched.viewModel->recordingImport().setWatching(true, library));
    QCoro::waitFor(watched.viewModel->watching().scanWatchedRecordingSourcesNow());
    if (watched.source().knownRecordingIDs.size() != watched.meetingCount
        || watched.viewModel->recordings().recordingChoices().size() != watched.meetingCount)
        return "the library was not watched with every meeting known";
    return std::nullopt;
}

// The scanner's own scan of the watched folder, on a worker of the pool the pass scans on.
inline std::expected<double, std::string> watcherScanMilliseconds(WatchedLibrary &watched)
{
    const RecordingSource source = watched.source();
    const QDateTime now = watched.fixture->now;
    QElapsedTimer timer;
    timer.start();
    const Result<RecordingInboxScanResult> scanned =
        runInBackground(BackgroundPriority::utility, [source, now, previous = watched.fingerprints] {
            return RecordingInboxScanner().scan(source, RecordingFolderParser(), previous, now);
        }).result();
    const double milliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (!scanned || scanned->recognizedRecordingIDs.size() != watched.meetingCount)
        return std::unexpected("the watcher did not recognize every meeting");
    watched.fingerprints = scanned->fingerprints;
    return milliseconds;
}

// One pass through the view model, four seconds after the last, until the reloaded list is applied.
inline std::expected<ViewModelRun, std::string> watchPassMilliseconds(WatchedLibrary &watched)
{
    watched.fixture->now = watched.fixture->now.addSecs(4);
    const std::optional<QString> notice = watched.viewModel->watching().watchedRecordingNotice();
    QElapsedTimer timer;
    timer.start();
    MainThreadLateness lateness;
    QCoro::waitFor(watched.viewModel->watching().scanWatchedRecordingSourcesNow());
    const ViewModelRun run{static_cast<double>(timer.nsecsElapsed()) / 1e6, lateness.longestMilliseconds()};
    if (watched.source().lastScanAt != watched.fixture->now
        || watched.viewModel->watching().watchedRecordingNotice() != notice
        || watched.viewModel->recordings().recordingChoices().size() != watched.meetingCount)
        return std::unexpected("the pass did not scan the folder, reported a meeting, or lost one from the list");
    return run;
}
