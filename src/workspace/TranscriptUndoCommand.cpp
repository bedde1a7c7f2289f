/*
 * Matches an undo step to the shown transcript; an index out of range gives false.
 */
#include "workspace/TranscriptUndoCommand.h"

#include <QUndoStack>

bool editsShownTranscript(const QUndoStack &stack, int index, const std::optional<TranscriptDocument> &shown)
{
    const auto *command = dynamic_cast<const TranscriptUndoCommand *>(stack.command(index));
    return shown && command && command->edits(*shown);
}
