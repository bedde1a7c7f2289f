#pragma once

#include "services/OpenedTranscriptSize.h"
#include "workspace/TranscriptionServiceFactory.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

class ArchiveHealthInspecting;
class AutoTranscriptionQueueStore;
class ExistingTranscriptImporting;
class RecordingFolderParser;
class RecordingInboxScanner;
class RecordingNotificationServing;
class RecordingSourceStore;
struct ReviewMediaResolver;
class ReviewPlaybackController;
class SampleArchiveProvider;
class SourceArtifactParser;
class TranscriptStore;
class WhisperProvisioner;
class WorkspacePlatformPort;

// Everything the workspace works with, built by the application once and kept for the life of the workspace.
// Tests use real stores in a temporary folder and replace only what a test cannot run. The stores and services
// are held by pointer, so that a file which builds the workspace includes only those it makes itself.
struct WorkspaceCollaborators {
    std::shared_ptr<const RecordingFolderParser> parser;
    std::shared_ptr<const TranscriptStore> store;
    std::shared_ptr<WhisperProvisioner> whisperProvisioner;
    std::shared_ptr<const RecordingSourceStore> recordingSourceStore;
    // None: a RecordingInboxScanner.
    std::shared_ptr<const RecordingInboxScanner> recordingInboxScanner;
    std::shared_ptr<const SampleArchiveProvider> sampleArchiveProvider;
    // None: a SourceArtifactParser.
    std::shared_ptr<const SourceArtifactParser> sourceArtifactParser;
    // None: an ExistingTranscriptImporter.
    std::shared_ptr<const ExistingTranscriptImporting> existingTranscriptImporter;
    std::shared_ptr<RecordingNotificationServing> recordingNotificationService;
    // None: a ReviewMediaResolver.
    std::shared_ptr<const ReviewMediaResolver> reviewMediaResolver;
    // Shared with the review views; the workspace becomes its parent when it has none.
    ReviewPlaybackController *playbackController = nullptr;
    std::shared_ptr<const AutoTranscriptionQueueStore> autoTranscriptionQueueStore;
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
