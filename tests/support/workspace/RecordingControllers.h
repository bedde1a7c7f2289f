#pragma once

#include "ArchiveControllers.h"
#include "services/RecordingSourceStore.h"

#include <memory>

class AutoTranscriptionQueueController;
class ExistingTranscriptIntakeController;
class RecordingImportController;
class RecordingOpeningController;
class RecordingWatchController;
class SampleArchiveController;
class TranscriptionController;

// The archive's controllers with those that bring recordings and transcripts in, built alone on the collaborators
// the workspace would get: opening, import, watched folders, the intake of existing transcripts, transcription,
// the automatic queue and the sample archive. The ground of the tests of the recording list, transcription and
// watched folders; wired and started as the workspace wires and starts them.
class RecordingControllers : public ArchiveControllers {
public:
    explicit RecordingControllers(WorkspaceCollaborators collaborators);
    ~RecordingControllers();

    RecordingWatchController &watching() { return *m_watching; }
    ExistingTranscriptIntakeController &existingTranscriptIntake() { return *m_existingTranscriptIntake; }
    TranscriptionController &transcription() { return *m_transcription; }
    AutoTranscriptionQueueController &autoTranscriptionQueue() { return *m_autoTranscriptionQueue; }
    RecordingOpeningController &recordingOpening() { return *m_recordingOpening; }
    RecordingImportController &recordingImport() { return *m_recordingImport; }
    SampleArchiveController &sampleArchive() { return *m_sampleArchive; }

    const RecordingSourceStore &recordingSourceStore() const { return m_recordingSourceStore; }

private:
    RecordingSourceStore m_recordingSourceStore;

    // In the order they are built: each is built on those above it only, and goes before them.
    std::unique_ptr<RecordingWatchController> m_watching;
    std::unique_ptr<ExistingTranscriptIntakeController> m_existingTranscriptIntake;
    std::unique_ptr<TranscriptionController> m_transcription;
    std::unique_ptr<AutoTranscriptionQueueController> m_autoTranscriptionQueue;
    std::unique_ptr<RecordingOpeningController> m_recordingOpening;
    std::unique_ptr<RecordingImportController> m_recordingImport;
    std::unique_ptr<SampleArchiveController> m_sampleArchive;
};
