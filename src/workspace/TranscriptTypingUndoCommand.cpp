#include "workspace/TranscriptTypingUndoCommand.h"

namespace {

// Any number the stack's other commands do not use: they merge with nothing.
constexpr int typingCommandID = 39;

} // namespace

TranscriptTypingUndoCommand::TranscriptTypingUndoCommand(TypedTurnText change, Revert revert)
    : TranscriptUndoCommand(QStringLiteral("Typing"))
    , m_change(std::move(change))
    , m_revert(std::move(revert))
{
}

int TranscriptTypingUndoCommand::id() const
{
    return typingCommandID;
}

bool TranscriptTypingUndoCommand::mergeWith(const QUndoCommand *other)
{
    const auto *typing = dynamic_cast<const TranscriptTypingUndoCommand *>(other);
    if (!typing || typing->m_change.recordingFolderPath != m_change.recordingFolderPath
        || typing->m_change.origin != m_change.origin || typing->m_change.blockID != m_change.blockID
        || typing->m_change.before != m_change.after)
        return false;
    m_change.after = typing->m_change.after;
    return true;
}

bool TranscriptTypingUndoCommand::edits(const TranscriptDocument &transcript) const
{
    return transcript.recordingFolderPath == m_change.recordingFolderPath && transcript.origin == m_change.origin;
}

void TranscriptTypingUndoCommand::undo()
{
    if (!m_revert(m_change, true))
        setObsolete(true);
}

void TranscriptTypingUndoCommand::redo()
{
    // The stack redoes a command as it is pushed; the text was typed before that.
    if (std::exchange(m_isFirstRedo, false))
        return;
    if (!m_revert(m_change.reversed(), false))
        setObsolete(true);
}
