#pragma once

#include "services/AutoTranscriptionQueueStore.h"
#include "services/ExistingTranscriptImporter.h"
#include "services/OpenedTranscriptSize.h"
#include "services/RecordingFolderParser.h"
#include "services/RecordingInboxScanner.h"
#include "services/RecordingNotificationServing.h"
#include "services/RecordingSourceStore.h"
#include "services/ReviewMediaResolver.h"
#include "services/SampleArchiveProvider.h"
#include "services/SourceArtifactParser.h"
#include "services/TranscriptStore.h"
#include "services/WhisperProvisioner.h"
#include "workspace/TranscriptionServiceFactory.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

class ArchiveHealthInspecting;
class ReviewPlaybackController;
class WorkspacePlatformPort;

// Everything the workspace works with, built by the application once and kept for the life of the workspace.
// Tests use real stores in a temporary folder and replace only what a test cannot run.
struct WorkspaceCollaborators {
    RecordingFolderParser parser;
    TranscriptStore store;
    std::shared_ptr<WhisperProvisioner> whisperProvisioner;
    RecordingSourceStore recordingSourceStore;
    RecordingInboxScanner recordingInboxScanner;
    SampleArchiveProvider sampleArchiveProvider;
    SourceArtifactParser sourceArtifactParser;
    // None: an ExistingTranscriptImporter.
    std::shared_ptr<const ExistingTranscriptImporting> existingTranscriptImporter;
    std::shared_ptr<RecordingNotificationServing> recordingNotificationService;
    ReviewMediaResolver reviewMediaResolver;
    // Shared with the review views; the workspace becomes its parent when it has none.
    ReviewPlaybackController *playbackController = nullptr;
    AutoTranscriptionQueueStore autoTranscriptionQueueStore;
    // None: an ArchiveHealthInspector of the archive folder.
    std::shared_ptr<const ArchiveHealthInspecting> archiveHealthInspector;
    // None: the whisper command line with our diarization engine.
    TranscriptionServiceFactory transcriptionServiceFactory;
    std::shared_ptr<WorkspacePlatformPort> platformPort;
    // The current time; tests move it on by hand.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    // How often the watched folders are checked, and the elapsed-time ticker's step.
    std::chrono::milliseconds watchInterval = std::chrono::seconds(4);
    std::chrono::milliseconds transcriptionTickInterval = std::chrono::seconds(1);
    // How often writes that failed are tried again while any is kept.
    std::chrono::milliseconds unsavedWriteRetryInterval = std::chrono::seconds(3);
    // The largest transcript file opened, from a recording or a search hit; tests open small ones over a smaller
    // bound.
    qint64 largestOpenedTranscriptSize = largestOpenedTranscriptFileSize;
};
