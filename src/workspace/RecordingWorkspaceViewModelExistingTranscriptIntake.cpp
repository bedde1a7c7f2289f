#include "RecordingWorkspaceViewModel.h"

#include "BackgroundWork.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

void RecordingWorkspaceViewModel::discoverExistingTranscriptCandidates(const MeetingRecording &recording)
{
    const quint64 generation = ++m_existingTranscriptDiscoveryGeneration;
    if (m_existingTranscriptDiscoveryTask)
        m_existingTranscriptDiscoveryTask->request_stop();
    m_existingTranscriptCandidates.set({});
    m_isDiscoveringExistingTranscripts.set(true);
    m_existingTranscriptDiscoveryTask = std::stop_source();

    [](QPointer<RecordingWorkspaceViewModel> self, std::stop_token task, quint64 generation,
       MeetingRecording recording, std::shared_ptr<const ExistingTranscriptImporting> importer) -> QCoro::Task<> {
        auto discovery = runInBackground(BackgroundPriority::userInitiated,
                                         [importer, recording] { return importer->discoverCandidates(recording); });
        const QList<SourceArtifact> candidates = co_await discovery;
        // The list belongs to the recording it was looked for, and only while that recording shows no
        // transcript.
        if (!self || task.stop_requested() || generation != self->m_existingTranscriptDiscoveryGeneration
            || !self->m_recording.get() || self->m_recording.get()->recordingID() != recording.recordingID()
            || self->m_transcript.get())
            co_return;
        self->m_existingTranscriptCandidates.set(candidates);
        self->m_isDiscoveringExistingTranscripts.set(false);
        self->m_existingTranscriptDiscoveryTask.reset();
    }(QPointer(this), m_existingTranscriptDiscoveryTask->get_token(), generation, recording,
      m_existingTranscriptImporter);
}

void RecordingWorkspaceViewModel::cancelExistingTranscriptIntake()
{
    ++m_existingTranscriptDiscoveryGeneration;
    for (std::optional<std::stop_source> *task : {&m_existingTranscriptDiscoveryTask, &m_existingTranscriptPromotionTask}) {
        if (*task)
            (*task)->request_stop();
        task->reset();
    }
    m_existingTranscriptCandidates.set({});
    m_isDiscoveringExistingTranscripts.set(false);
    m_isPromotingExistingTranscript.set(false);
}
