/*
 * Maps each recording status to fixed display words and a symbol name, and gives a saved
 * transcript that cannot be read its own texts, whose status line borrows the needs-attention
 * form.
 */
#include "views/inbox/RecordingStatusText.h"

QString recordingStatusSummary(RecordingStatus status, const std::optional<QString> &detail)
{
    switch (status) {
    case RecordingStatus::new_: return QStringLiteral("New");
    case RecordingStatus::notTranscribed: return QStringLiteral("Ready to transcribe");
    case RecordingStatus::inProgress: return QStringLiteral("Transcribing");
    case RecordingStatus::transcriptSaved: return QStringLiteral("Transcript saved");
    case RecordingStatus::needsAttention:
        return detail ? QStringLiteral("Needs attention: ") + *detail : QStringLiteral("Needs attention");
    }
    // Reached only by a value that matches no case. Leaving out a default lets a compiler that
    // checks enum switches point out a status added later.
    return {};
}

QString recordingStatusSymbol(RecordingStatus status)
{
    switch (status) {
    case RecordingStatus::new_: return QStringLiteral("sparkles");
    case RecordingStatus::notTranscribed: return QStringLiteral("circle");
    case RecordingStatus::inProgress: return QStringLiteral("clock");
    case RecordingStatus::transcriptSaved: return QStringLiteral("checkmark.circle.fill");
    case RecordingStatus::needsAttention: return QStringLiteral("exclamationmark.triangle.fill");
    }
    return {};
}

QString unreadableSavedTranscriptText()
{
    return QStringLiteral("Saved transcript unreadable");
}

QString unreadableSavedTranscriptSymbol()
{
    return QStringLiteral("doc.badge.ellipsis");
}

QString unreadableSavedTranscriptStatus()
{
    // Passing the sentence as the detail puts the same "Needs attention: " lead before it as
    // before a stored detail.
    return recordingStatusSummary(RecordingStatus::needsAttention,
                                  QStringLiteral("Quorvane could not read the saved transcript. It was left unchanged."));
}
