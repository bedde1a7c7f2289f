#pragma once

#include "models/TranscriptDocument.h"
#include "workspace/TranscriptUndoCommand.h"

#include <QString>

#include <functional>
#include <optional>

// One undoable edit of the shown transcript: the document just before it and the document it left.
struct SpeakerEdit {
    TranscriptDocument before;
    TranscriptDocument after;

    bool operator==(const SpeakerEdit &) const = default;
};

// A speaker repair or turn split on the window's undo stack, under the name the undo buttons show.
//
// The edit is already applied when the command is pushed, so its first redo does nothing. Undo and redo
// both revert the edit the command holds and keep the inverse that the revert gives back: undoing reverts
// the edit, redoing reverts the undo. When a revert is refused (another transcript is shown, or the
// transcript changed since) the command makes itself obsolete, and the stack drops it: no redo is offered
// for an undo that did nothing.
class SpeakerRepairUndoCommand final : public TranscriptUndoCommand {
public:
    // Puts `edit.before` back over `edit.after` and returns the inverse edit; none when it was refused.
    // `undoing` tells an undo from a redo.
    using Revert = std::function<std::optional<SpeakerEdit>(const SpeakerEdit &edit, bool undoing)>;

    SpeakerRepairUndoCommand(SpeakerEdit edit, Revert revert, const QString &actionName);

    bool edits(const TranscriptDocument &transcript) const override;
    void undo() override;
    void redo() override;

private:
    void revert(bool undoing);

    SpeakerEdit m_edit;
    Revert m_revert;
    bool m_isFirstRedo = true;
};
