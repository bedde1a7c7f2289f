#pragma once

#include "models/TranscriptDocument.h"

#include <QUndoCommand>

#include <optional>

class QUndoStack;

// An edit of one transcript on the window's undo stack, which keeps the edits of every transcript shown since the
// window opened: undone or redone while another transcript is shown, it does nothing.
class TranscriptUndoCommand : public QUndoCommand {
public:
    using QUndoCommand::QUndoCommand;

    // Whether it is an edit of that transcript.
    virtual bool edits(const TranscriptDocument &transcript) const = 0;
};

// Whether the stack's step at that index is an edit of the transcript shown (none: no transcript is shown).
bool editsShownTranscript(const QUndoStack &stack, int index, const std::optional<TranscriptDocument> &shown);
