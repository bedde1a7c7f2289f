/*
 * Assembles collaborators over real stores in the private home and builds either the view model or
 * the controllers from them. Each build waits for what the start reads on workers, so a test never
 * looks at a half-loaded workspace. The collaborators share this fixture's settings, archive,
 * fakes and clock, and two workspaces built from one fixture therefore see the same data. The
 * fixture must outlive what it builds.
 */
#include "WorkspaceFixture.h"

#include "BackgroundWorkWaiting.h"
#include "EventLoopWaiting.h"
#include "FakePlatformPort.h"
#include "FakeRecordingNotifications.h"
#include "FakeReviewMediaPlayer.h"
#include "platform/ApplicationSupport.h"
#include "services/AutoTranscriptionQueueStore.h"
#include "services/MediaDurationCache.h"
#include "services/RecordingFolderParser.h"
#include "services/RecordingSourceStore.h"
#include "services/SampleArchiveProvider.h"
#include "services/TranscriptStore.h"
#include "services/URLSessionWhisperModelDownloader.h"
#include "services/WhisperProvisioner.h"
#include "services/WhisperResourceResolver.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceControllers.h"

// Members are initialised in the order the header declares them: the players exist before the
// reference to them, and the whisper setup comes before the archive path is asked for.
WorkspaceFixture::WorkspaceFixture()
    : m_players(std::make_unique<FakeReviewMediaPlayers>())
    , archive(applicationSupportFolder())
    , platform(std::make_shared<FakePlatformPort>())
    , notifications(std::make_shared<FakeRecordingNotifications>())
    , players(*m_players)
{
}

// Defined here because the owning pointer needs the complete type of the fake players, which the
// header only names.
WorkspaceFixture::~WorkspaceFixture() = default;

// Every call makes a new provisioner, but all of them read and write the same settings store.
std::shared_ptr<WhisperProvisioner> WorkspaceFixture::provisioner()
{
    return std::make_shared<WhisperProvisioner>(
        WhisperResourceResolver(whisper.settingsStore, whisper.resourceFolder, {}), whisper.settingsStore,
        std::make_shared<URLSessionWhisperModelDownloader>(modelHub));
}

WorkspaceCollaborators WorkspaceFixture::collaborators()
{
    // Each call makes a new playback controller, so two workspaces never share one.
    return collaborators(new ReviewPlaybackController(players.factory()));
}

WorkspaceCollaborators WorkspaceFixture::collaborators(ReviewPlaybackController *playback)
{
    // The initialisers must keep the order in which the struct declares its members. Those left
    // null are named all the same, to show which ones a test may fill in.
    return {
        .parser = std::make_shared<const RecordingFolderParser>(std::make_shared<MediaDurationCache>(archive)),
        .store = std::make_shared<const TranscriptStore>(archive),
        .whisperProvisioner = provisioner(),
        .recordingSourceStore = std::make_shared<const RecordingSourceStore>(whisper.settings),
        .recordingInboxScanner = nullptr,
        .sampleArchiveProvider = std::make_shared<const SampleArchiveProvider>(archive),
        .sourceArtifactParser = nullptr,
        .existingTranscriptImporter = nullptr,
        .recordingNotificationService = notifications,
        .reviewMediaResolver = nullptr,
        .playbackController = playback,
        .autoTranscriptionQueueStore = std::make_shared<const AutoTranscriptionQueueStore>(archive),
        .archiveHealthInspector = nullptr,
        .transcriptionServiceFactory = nullptr,
        .platformPort = platform,
        .now = [this] { return now; },
    };
}

namespace {

// What the start reads off the window's thread (the queue, then the people) is in before a test looks.
template <typename Controllers>
std::unique_ptr<Controllers> started(WorkspaceCollaborators collaborators)
{
    auto controllers = std::make_unique<Controllers>(std::move(collaborators));
    // The wait turns the event loop, which the queue's result needs to get back to this thread.
    waitUntil([&controllers] { return controllers->autoTranscriptionQueue().isLoaded(); });
    // Called only once the queue is in, as the people are read after it.
    controllers->transcriptSession().finishTypedTextSaving();
    return controllers;
}

} // namespace

std::unique_ptr<RecordingWorkspaceViewModel> WorkspaceFixture::makeViewModel()
{
    return makeViewModel(collaborators());
}

std::unique_ptr<RecordingWorkspaceViewModel>
WorkspaceFixture::makeViewModel(WorkspaceCollaborators collaborators)
{
    return started<RecordingWorkspaceViewModel>(std::move(collaborators));
}

std::unique_ptr<WorkspaceControllers> WorkspaceFixture::makeControllers()
{
    return makeControllers(collaborators());
}

std::unique_ptr<WorkspaceControllers> WorkspaceFixture::makeControllers(WorkspaceCollaborators collaborators)
{
    return started<WorkspaceControllers>(std::move(collaborators));
}

std::unique_ptr<WorkspaceControllersOnDemand> WorkspaceFixture::makeControllersFor(const ViewControllers &view,
                                                                                   WorkspaceCollaborators collaborators)
{
    // Nothing has been made yet at this point; the view's requests decide which controllers there
    // will be.
    auto controllers = std::make_unique<WorkspaceControllersOnDemand>(std::move(collaborators));
    start(*controllers, view);
    return controllers;
}

void WorkspaceFixture::start(WorkspaceControllersOnDemand &controllers, const ViewControllers &view)
{
    // The view asks before the start, so that the start covers the controllers it took. An empty
    // function would throw here.
    view(controllers);
    controllers.start();
    // The queue and the people, where the view took them, are read on workers.
    waitForBackgroundWork();
}
