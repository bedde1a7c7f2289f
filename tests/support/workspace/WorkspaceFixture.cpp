#include "WorkspaceFixture.h"

#include "ArchiveControllers.h"
#include "EventLoopWaiting.h"
#include "RecordingControllers.h"
#include "platform/ApplicationSupport.h"
#include "services/MediaDurationCache.h"
#include "services/URLSessionWhisperModelDownloader.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceCollaborators.h"

WorkspaceFixture::WorkspaceFixture()
    : archive(applicationSupportFolder())
{
}

WorkspaceCollaborators WorkspaceFixture::collaborators()
{
    auto provisioner = std::make_shared<WhisperProvisioner>(
        WhisperResourceResolver(whisper.settingsStore, whisper.resourceFolder, {}), whisper.settingsStore,
        std::make_shared<URLSessionWhisperModelDownloader>(modelHub));
    return {
        .parser = RecordingFolderParser(std::make_shared<MediaDurationCache>(archive)),
        .store = TranscriptStore(archive),
        .whisperProvisioner = std::move(provisioner),
        .recordingSourceStore = RecordingSourceStore(whisper.settings),
        .recordingInboxScanner = {},
        .sampleArchiveProvider = SampleArchiveProvider(archive),
        .sourceArtifactParser = {},
        .existingTranscriptImporter = nullptr,
        .recordingNotificationService = notifications,
        .reviewMediaResolver = {},
        .playbackController = new ReviewPlaybackController(players.factory()),
        .autoTranscriptionQueueStore = AutoTranscriptionQueueStore(archive),
        .archiveHealthInspector = nullptr,
        .transcriptionServiceFactory = nullptr,
        .platformPort = platform,
        .now = [this] { return now; },
    };
}

std::unique_ptr<RecordingWorkspaceViewModel> WorkspaceFixture::makeViewModel()
{
    return makeViewModel(collaborators());
}

std::unique_ptr<RecordingWorkspaceViewModel>
WorkspaceFixture::makeViewModel(WorkspaceCollaborators collaborators)
{
    auto viewModel = std::make_unique<RecordingWorkspaceViewModel>(std::move(collaborators));
    // What the start reads off the window's thread (the queue, then the people) is in before a test looks.
    waitUntil([&viewModel] { return viewModel->autoTranscriptionQueue().isLoaded(); });
    viewModel->transcriptSession().finishTypedTextSaving();
    return viewModel;
}

std::unique_ptr<ArchiveControllers> WorkspaceFixture::makeArchiveControllers()
{
    return makeArchiveControllers(collaborators());
}

std::unique_ptr<ArchiveControllers> WorkspaceFixture::makeArchiveControllers(WorkspaceCollaborators collaborators)
{
    return std::make_unique<ArchiveControllers>(std::move(collaborators));
}

std::unique_ptr<RecordingControllers> WorkspaceFixture::makeRecordingControllers()
{
    return makeRecordingControllers(collaborators());
}

std::unique_ptr<RecordingControllers> WorkspaceFixture::makeRecordingControllers(WorkspaceCollaborators collaborators)
{
    return std::make_unique<RecordingControllers>(std::move(collaborators));
}
