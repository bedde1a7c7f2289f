#include "workspace/ShownTranscriptController.h"

#include <utility>

bool ShownTranscriptController::isSampleTranscript() const
{
    return m_transcript.get() && m_transcript.get()->origin == TranscriptDocument::Origin::sample;
}

void ShownTranscriptController::toggleTranscriptBlockSelection(int blockID)
{
    m_selectedTranscriptBlockIDs.update([blockID](QSet<int> &selected) {
        if (!selected.remove(blockID))
            selected.insert(blockID);
    });
}

const std::optional<TranscriptDocument> &ShownTranscriptController::transcript() const
{
    if (m_typedBody && !std::exchange(m_typedBodyMadeWhole, true)) {
        std::optional<TranscriptDocument> whole = m_transcript.get();
        whole->body = m_typedBody->whole();
        m_transcript.setQuietly(std::move(whole));
    }
    return m_transcript.get();
}

std::optional<TranscriptDocument> ShownTranscriptController::transcriptWithoutBody() const
{
    std::optional<TranscriptDocument> transcript = m_transcript.get();
    if (transcript)
        transcript->body = QString();
    return transcript;
}

void ShownTranscriptController::setTranscript(std::optional<TranscriptDocument> transcript)
{
    // A transcript set whole is no longer the one the keys left, even when it reads the same.
    const bool wasTyped = m_typedBody.has_value();
    m_typedBody.reset();
    m_typedBodyMadeWhole = false;
    if (!m_transcript.setQuietly(std::move(transcript)) && !wasTyped)
        return;
    emit transcriptChanged();
}

void ShownTranscriptController::setTurnText(int blockID, WrittenTranscriptBody body, QDateTime updatedAt)
{
    if (!m_transcript.get())
        return;
    // The body before the key goes: the turns hold what the next body is written from.
    std::optional<TranscriptDocument> changed = transcriptWithoutBody();
    changed->updatedAt = std::move(updatedAt);
    m_transcript.setQuietly(std::move(changed));
    m_typedBody = std::move(body);
    m_typedBodyMadeWhole = false;
    emit turnTextChanged(blockID);
}
