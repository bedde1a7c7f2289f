#include "workspace/RecordingWorkspaceViewModel.h"

#include "models/SpeakerPaletteAssignments.h"

void RecordingWorkspaceViewModel::prepareRetranscribedDocument(
    TranscriptDocument &transcript, const std::optional<TranscriptDocument> &previousTranscript) const
{
    const QStringList identities =
        SpeakerPaletteAssignments::canonicalIdentities(transcript.body, transcript.speakerNames);
    // Speakers still present keep their colours; the slots of those gone are free again.
    QMap<QString, qint64> existing;
    if (previousTranscript) {
        for (auto slot = previousTranscript->speakerPaletteSlots.cbegin();
             slot != previousTranscript->speakerPaletteSlots.cend(); ++slot) {
            if (identities.contains(slot.key()))
                existing.insert(slot.key(), slot.value());
        }
    }
    transcript.speakerPaletteSlots = SpeakerPaletteAssignments::reconciled(identities, existing);
    transcript.reviewBookmarks = previousTranscript ? previousTranscript->reviewBookmarks : QList<ReviewBookmark>();
    if (transcript.reviewMediaSources.isEmpty() && previousTranscript)
        transcript.reviewMediaSources = previousTranscript->reviewMediaSources;
}

void RecordingWorkspaceViewModel::startTranscriptionTimer()
{
    m_transcriptionTimer.stop();
    m_transcriptionElapsedSeconds.set(0);
    m_transcriptionStartedAt = m_now();
    m_transcriptionTimer.start();
}

void RecordingWorkspaceViewModel::showTranscriptionElapsedTime()
{
    // Elapsed wall-clock time, not a count of ticks: a late tick shows the time that really passed.
    m_transcriptionElapsedSeconds.set(static_cast<double>(m_transcriptionStartedAt.msecsTo(m_now())) / 1000.0);
}
