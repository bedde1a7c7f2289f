#include "workspace/ShownTranscriptController.h"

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
