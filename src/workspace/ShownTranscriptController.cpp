/*
 * Changes the shown transcript and the selected turns through their observed holders, telling a
 * change of one turn's text apart from other changes.
 */
#include "workspace/ShownTranscriptController.h"

bool ShownTranscriptController::isSampleTranscript() const
{
    return m_transcript.get() && m_transcript.get()->origin == TranscriptDocument::Origin::sample;
}

void ShownTranscriptController::toggleTranscriptBlockSelection(int blockID)
{
    m_selectedTranscriptBlockIDs.update([blockID](QSet<int> &selected) {
        // The removal fails only when the turn was not selected, which is when it is added.
        if (!selected.remove(blockID))
            selected.insert(blockID);
    });
}

void ShownTranscriptController::setTurnText(int blockID, QString body, QDateTime updatedAt)
{
    // With no transcript shown, the text is dropped and no signal goes out.
    if (!m_transcript.get())
        return;
    TranscriptDocument changed = *m_transcript.get();
    changed.body = std::move(body);
    changed.updatedAt = std::move(updatedAt);
    if (m_transcript.setQuietly(std::move(changed)))
        emit turnTextChanged(blockID);
}
