#pragma once

// The included sample opened in a home that never ran the media framework, right after the application starts it:
// the framework builds its plugin registry meanwhile, and the review player waits for it. How long the
// transcript takes to show and the player to know the media's length, and the longest block of the window's
// thread from the start until then.

#include "ViewModelBenchmark.h"
#include "WorkspaceFixture.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/ReviewMediaPlayer.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/SampleArchiveController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/WorkspaceCollaborators.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <chrono>
#include <expected>
#include <string>

struct FreshSampleOpeningFigures {
    double shownMilliseconds = 0;
    double playerReadyMilliseconds = 0;
    double longestBlockMilliseconds = 0;
};

// Points the media framework at a registry that does not exist yet; call before anything starts the framework.
inline void useFreshMediaRegistry(const QString &scratch)
{
    qputenv("GST_REGISTRY", QFile::encodeName(QDir(scratch).filePath(QStringLiteral("media-registry.bin"))));
}

// As the application starts: the framework started on a worker, the view model made with the real review player
// and the archive counted in the background, and the sample opened at once.
inline std::expected<FreshSampleOpeningFigures, std::string> openSampleInFreshHome(WorkspaceFixture &fixture)
{
    // The view model takes it over, as in the application.
    auto *playback = new ReviewPlaybackController(ReviewMediaPlayer::factory());
    WorkspaceCollaborators collaborators = fixture.collaborators();
    collaborators.playbackController = playback;
    FreshSampleOpeningFigures figures;
    const auto began = std::chrono::steady_clock::now();
    MainThreadLateness lateness;
    ReviewMediaPlayer::prepareFramework();
    std::unique_ptr<RecordingWorkspaceViewModel> viewModel = fixture.makeViewModel(std::move(collaborators));
    viewModel->archiveSearch().refreshSavedTranscriptCountInBackground();
    viewModel->sampleArchive().openSampleArchive();
    QDeadlineTimer deadline(std::chrono::minutes(2));
    while (viewModel->recordingOpening().isOpening() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (!viewModel->shownTranscript().transcript())
        return std::unexpected("the sample's transcript was not shown");
    figures.shownMilliseconds = millisecondsSince(began);
    while (playback->durationSeconds() <= 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (playback->durationSeconds() <= 0)
        return std::unexpected("the review player never knew the sample's length");
    figures.playerReadyMilliseconds = millisecondsSince(began);
    figures.longestBlockMilliseconds = lateness.longestMilliseconds();
    return figures;
}
