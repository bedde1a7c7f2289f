#pragma once

#include "models/TranscriptDocument.h"
#include "workspace/TranscriptUndoCommand.h"

#include <QString>

#include <functional>

// What typing changed in one turn: the transcript it was typed in, the turn, and its text before and after,
// each as the body reads it.
struct TypedTurnText {
    QString recordingFolderPath;
    TranscriptDocument::Origin origin = TranscriptDocument::Origin::user;
    qsizetype blockID = 0;
    QString before;
    QString after;

    // The same change the other way round.
    TypedTurnText reversed() const { return {recordingFolderPath, origin, blockID, after, before}; }
};

// Typing in one turn on the window's undo stack, beside the speaker edits: keystrokes that follow one another
// in the same turn make one step, as in any text editor.
//
// The text is already typed when the command is pushed, so its first redo does nothing. A revert that is
// refused (another transcript is shown, the turn holds other text now) makes the command obsolete, and the
// stack drops it.
class TranscriptTypingUndoCommand final : public TranscriptUndoCommand {
public:
    // Puts `change.before` back where the turn holds `change.after`; false when it was refused.
    using Revert = std::function<bool(const TypedTurnText &change, bool undoing)>;

    TranscriptTypingUndoCommand(TypedTurnText change, Revert revert);

    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;
    bool edits(const TranscriptDocument &transcript) const override;
    void undo() override;
    void redo() override;

private:
    TypedTurnText m_change;
    Revert m_revert;
    bool m_isFirstRedo = true;
};
