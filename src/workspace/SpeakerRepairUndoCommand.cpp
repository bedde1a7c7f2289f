/*
 * Holds one edit and hands it to the revert callback on each undo and redo, keeping the inverse
 * for the next one.
 */
#include "workspace/SpeakerRepairUndoCommand.h"

SpeakerRepairUndoCommand::SpeakerRepairUndoCommand(SpeakerEdit edit, Revert revert, const QString &actionName)
    : TranscriptUndoCommand(actionName)
    , m_edit(std::move(edit))
    , m_revert(std::move(revert))
{
}

bool SpeakerRepairUndoCommand::edits(const TranscriptDocument &transcript) const
{
    // The text is not compared, so a transcript changed since the edit still matches.
    return transcript.recordingFolderPath == m_edit.before.recordingFolderPath && transcript.origin == m_edit.before.origin;
}

void SpeakerRepairUndoCommand::undo()
{
    revert(true);
}

void SpeakerRepairUndoCommand::redo()
{
    // The stack redoes a command as it is pushed; the edit was made before that.
    if (m_isFirstRedo) {
        m_isFirstRedo = false;
        return;
    }
    revert(false);
}

void SpeakerRepairUndoCommand::revert(bool undoing)
{
    std::optional<SpeakerEdit> inverse = m_revert(m_edit, undoing);
    if (!inverse) {
        setObsolete(true);
        return;
    }
    // With A before and B after, undo shows A and leaves B before and A after, so the same call
    // then redoes B.
    m_edit = std::move(*inverse);
}
