#pragma once

#include "models/TranscriptDocument.h"
#include "workspace/Observed.h"

#include <QObject>
#include <QSet>

#include <optional>

// The transcript the window shows and the turns selected in it. A screen that only shows the open transcript
// subscribes here; the transcript session edits it, and every feature that opens another transcript sets it.
class ShownTranscriptController : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const std::optional<TranscriptDocument> &transcript() const { return m_transcript.get(); }
    const QSet<int> &selectedTranscriptBlockIDs() const { return m_selectedTranscriptBlockIDs.get(); }
    bool isSampleTranscript() const;

    // Shows another transcript, or the same one changed by a feature that saves it itself.
    void setTranscript(std::optional<TranscriptDocument> transcript) { m_transcript.set(std::move(transcript)); }
    void toggleTranscriptBlockSelection(int blockID);
    void selectOnlyTranscriptBlock(int blockID) { m_selectedTranscriptBlockIDs.set({blockID}); }
    void clearTranscriptBlockSelection() { m_selectedTranscriptBlockIDs.set({}); }

signals:
    void transcriptChanged();
    void selectedTranscriptBlockIDsChanged();

private:
    Observed<ShownTranscriptController, std::optional<TranscriptDocument>> m_transcript{
        this, &ShownTranscriptController::transcriptChanged};
    Observed<ShownTranscriptController, QSet<int>> m_selectedTranscriptBlockIDs{
        this, &ShownTranscriptController::selectedTranscriptBlockIDsChanged};
};
