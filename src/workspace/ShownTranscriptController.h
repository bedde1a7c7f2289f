#pragma once

#include "models/TranscriptDocument.h"
#include "workspace/Observed.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

// The transcript the window shows and the turns selected in it. A screen that only shows the open transcript
// subscribes here; the transcript session edits it, and every feature that opens another transcript sets it.
//
// Typing changes one turn's text a few times a second, and nothing else of the transcript: that is told apart,
// so that only a screen that shows the turns' text is woken by each key.
class ShownTranscriptController : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const std::optional<TranscriptDocument> &transcript() const { return m_transcript.get(); }
    const QSet<int> &selectedTranscriptBlockIDs() const { return m_selectedTranscriptBlockIDs.get(); }
    bool isSampleTranscript() const;

    // Shows another transcript, or the same one changed by a feature that saves it itself.
    void setTranscript(std::optional<TranscriptDocument> transcript) { m_transcript.set(std::move(transcript)); }
    // Shows a new text of one turn, typed or put back: the transcript takes the body that holds it and the time of
    // the change. The caller vouches that every turn keeps its heading, speaker and place.
    void setTurnText(int blockID, QString body, QDateTime updatedAt);
    void toggleTranscriptBlockSelection(int blockID);
    void selectOnlyTranscriptBlock(int blockID) { m_selectedTranscriptBlockIDs.set({blockID}); }
    void clearTranscriptBlockSelection() { m_selectedTranscriptBlockIDs.set({}); }

signals:
    // The transcript changed otherwise than in one turn's text, or another one (or none) is shown.
    void transcriptChanged();
    // Only the text of that turn changed, with the body and the time of change.
    void turnTextChanged(int blockID);
    void selectedTranscriptBlockIDsChanged();

private:
    Observed<ShownTranscriptController, std::optional<TranscriptDocument>> m_transcript{
        this, &ShownTranscriptController::transcriptChanged};
    Observed<ShownTranscriptController, QSet<int>> m_selectedTranscriptBlockIDs{
        this, &ShownTranscriptController::selectedTranscriptBlockIDsChanged};
};
