#include "RecordingWorkspaceViewModel.h"

void RecordingWorkspaceViewModel::prepareReviewPlayback()
{
    const double position = m_playbackController->positionSeconds();
    m_playbackController->unload();
    if (!m_transcript.get()) {
        m_selectedReviewSourceID.set(std::nullopt);
        return;
    }

    const std::optional<MeetingRecording> recording = recordingForSidebar();
    if (m_transcript.get()->reviewMediaSources.isEmpty() && recording
        && !recording->transcriptionCandidates().isEmpty()) {
        TranscriptDocument derived = *m_transcript.get();
        derived.reviewMediaSources =
            ReviewMediaSource::sources(*recording, ReviewMediaSource::Provenance::inferredFromCurrentRecording);
        m_transcript.set(derived);
        // Playback goes on with the derived sources whether or not they could be kept.
        if (const VoidResult saved = persistReviewTranscriptThrowing(derived); !saved) {
            m_errorMessage.set(saved.error().message);
            m_statusText.set(QStringLiteral("Review changes could not be saved"));
        }
    }

    const QList<ReviewMediaSource> &sources = m_transcript.get()->reviewMediaSources;
    if (sources.isEmpty()) {
        m_selectedReviewSourceID.set(std::nullopt);
        return;
    }
    const std::optional<QString> &selectedID = m_selectedReviewSourceID.get();
    const auto selected = selectedID ? std::ranges::find(sources, *selectedID, &ReviewMediaSource::id) : sources.end();
    selectReviewSource(selected != sources.end() ? selected->id : sources.first().id, position);
}

void RecordingWorkspaceViewModel::selectReviewSource(const QString &sourceID, std::optional<double> positionSeconds)
{
    if (!m_transcript.get())
        return;
    const QList<ReviewMediaSource> &sources = m_transcript.get()->reviewMediaSources;
    const auto source = std::ranges::find(sources, sourceID, &ReviewMediaSource::id);
    if (source == sources.end())
        return;
    const double position = positionSeconds.value_or(m_playbackController->positionSeconds());
    m_selectedReviewSourceID.set(sourceID);
    const ReviewMediaResolution resolution = m_reviewMediaResolver.resolve(*source, recordingForSidebar());
    if (resolution.url) {
        m_playbackController->load(*resolution.url, position);
    } else {
        // Nothing to play, but the review clock keeps its place.
        m_playbackController->unload();
        m_playbackController->seek(position);
    }
}

VoidResult RecordingWorkspaceViewModel::persistReviewTranscriptThrowing(const TranscriptDocument &transcript)
{
    const std::optional<MeetingRecording> recording = recordingForSidebar();
    const Result<QString> written = transcript.origin == TranscriptDocument::Origin::sample
        ? m_store.saveSample(transcript)
        : recording ? m_store.persistAssociatedTranscript(transcript, *recording)
                    : m_store.save(transcript);
    if (!written)
        return std::unexpected(written.error());
    return {};
}
