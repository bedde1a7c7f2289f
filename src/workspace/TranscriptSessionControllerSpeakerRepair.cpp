#include "services/TranscriptFileStore.h"
#include "workspace/TranscriptSessionController.h"

#include "workspace/RecordingsController.h"
#include "workspace/SerialFileWriter.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/SpeakerRepairUndoCommand.h"
#include "workspace/StatusReporting.h"
#include "workspace/UnsavedWrites.h"

#include <QPointer>
#include <QUndoStack>

namespace {

template <typename Value> std::optional<Value> entry(const QMap<QString, Value> &map, const QString &key)
{
    const auto found = map.constFind(key);
    return found == map.constEnd() ? std::nullopt : std::optional<Value>(*found);
}

// Puts back the entries the edit changed that still hold what the edit left. An entry changed again since,
// or one the edit never touched, keeps what it holds now.
template <typename Value>
void restoreChangedEntries(QMap<QString, Value> &current, const QMap<QString, Value> &before,
                           const QMap<QString, Value> &after)
{
    for (const QMap<QString, Value> *side : {&before, &after}) {
        for (auto changed = side->cbegin(); changed != side->cend(); ++changed) {
            const std::optional<Value> was = entry(before, changed.key());
            const std::optional<Value> left = entry(after, changed.key());
            if (was == left || entry(current, changed.key()) != left)
                continue;
            if (was)
                current.insert(changed.key(), *was);
            else
                current.remove(changed.key());
        }
    }
}

} // namespace

std::optional<MeetingRecording> TranscriptSessionController::savedRecording() const
{
    // The sample is saved as the sample whichever recording is open, and its status lives in memory.
    if (!m_shown.hasTranscript() || m_shown.isSampleTranscript())
        return std::nullopt;
    return m_recordings.recording();
}

Result<QString> TranscriptSessionController::writeShownTranscript(const TranscriptFileStore &store,
                                                                  const TranscriptDocument &transcript,
                                                                  const WrittenTranscriptBody &body,
                                                                  const std::optional<MeetingRecording> &recording)
{
    if (transcript.origin == TranscriptDocument::Origin::sample)
        return store.saveSample(transcript, body);
    // The store writes the recording's folder and name into the file; the shown transcript keeps its own.
    if (recording)
        return store.persistAssociatedTranscript(transcript, *recording, body);
    // A transcript tied to no recording is looked for among the saved ones by name, and written whole.
    TranscriptDocument whole = transcript;
    whole.body = body.whole();
    return store.save(whole);
}

void TranscriptSessionController::reportTranscriptSave(const Result<QString> &written,
                                                       const std::optional<MeetingRecording> &recording,
                                                       const QString &status)
{
    if (!written) {
        m_statusAlerts.reportFailure(UnsavedWrites::keptMessage(written.error().message),
                                     QStringLiteral("Save failed"));
        return;
    }
    // Rewriting an index entry that already says so would double the cost of each keystroke's save.
    if (recording && !m_recordings.isStoredAs(*recording, RecordingStatus::transcriptSaved))
        m_recordings.saveStatus(RecordingStatus::transcriptSaved, *recording, std::nullopt);
    emit transcriptWritten();
    m_statusAlerts.setStatusText(status);
}

void TranscriptSessionController::storeOpenedTranscript(TranscriptDocument transcript,
                                                        std::optional<MeetingRecording> recording,
                                                        std::optional<QString> failureStatus)
{
    // What typing writes next holds this transcript too, so it may take this write's place.
    const QString file = shownTranscriptFile(transcript, recording);
    m_typedTextWriter->schedule(file, shownTranscriptWrite(
                                         std::move(transcript), std::move(recording),
                                         [this, failureStatus](const Result<QString> &written) {
                                             if (written)
                                                 emit transcriptWritten();
                                             else if (failureStatus)
                                                 m_statusAlerts.reportFailure(written.error().message, *failureStatus);
                                         },
                                         WriteOrigin::opening));
    m_typedTextWriter->flush();
}

void TranscriptSessionController::persistCurrentTranscript(const QString &status)
{
    if (m_shown.hasTranscript())
        writeInOrder(shownTranscriptSave(status));
}


bool TranscriptSessionController::relabelSelectedBlocks(QList<TranscriptBlock> &blocks, const QString &label) const
{
    const QSet<int> &selected = m_shown.selectedTranscriptBlockIDs();
    bool changed = false;
    for (TranscriptBlock &block : blocks) {
        if (!selected.contains(static_cast<int>(block.id)))
            continue;
        // A passage without a heading has no place for a label; a timed or untimed turn without a speaker takes
        // the label, as a caption file's turns without voice tags must be able to.
        const bool relabels = block.speaker ? *block.speaker != label
                                            : block.headingStyle.kind() != TranscriptBlock::HeadingStyle::Kind::none;
        if (relabels) {
            block.speaker = label;
            changed = true;
        }
    }
    return changed;
}

void TranscriptSessionController::reassignSelectedTranscriptBlocks(const QString &label, QUndoStack *undoManager)
{
    const Result<QString> typed = typedSpeakerName(label);
    if (typed && typed->isEmpty())
        return;
    if (m_shown.selectedTranscriptBlockIDs().isEmpty() || !m_shown.transcript())
        return;
    if (!typed) {
        m_statusAlerts.setErrorMessage(typed.error().message);
        return;
    }

    const TranscriptDocument transcript = *m_shown.transcript();
    QList<TranscriptBlock> blocks = shownBodyBlocks();
    if (!relabelSelectedBlocks(blocks, *typed))
        return;
    commitUndoableEdit(TranscriptBlockParser::serialize(blocks), transcript.speakerNames, transcript.speakerPersonIDs,
                       QStringLiteral("Selected transcript blocks reassigned"), undoManager,
                       QStringLiteral("Reassign Speaker"));
    m_shown.clearTranscriptBlockSelection();
}

void TranscriptSessionController::mergeSpeaker(const QString &sourceLabel, const QString &targetLabel,
                                               QUndoStack *undoManager)
{
    if (sourceLabel == targetLabel || !m_shown.transcript())
        return;
    const TranscriptDocument transcript = *m_shown.transcript();
    QList<TranscriptBlock> blocks = shownBodyBlocks();
    bool merged = false;
    for (TranscriptBlock &block : blocks) {
        if (block.speaker == sourceLabel) {
            block.speaker = targetLabel;
            merged = true;
        }
    }
    if (!merged)
        return;

    QMap<QString, QString> speakerNames = transcript.speakerNames;
    speakerNames.removeIf([&](const QMap<QString, QString>::iterator &name) {
        return name.key() == sourceLabel || name.value() == sourceLabel;
    });
    // The target keeps a person of its own; otherwise it takes over the source's.
    const QString sourceIdentity = transcript.canonicalSpeakerIdentity(sourceLabel);
    const QString targetIdentity = transcript.canonicalSpeakerIdentity(targetLabel);
    QMap<QString, QUuid> speakerPersonIDs = transcript.speakerPersonIDs;
    if (sourceIdentity != targetIdentity) {
        if (!speakerPersonIDs.contains(targetIdentity) && speakerPersonIDs.contains(sourceIdentity))
            speakerPersonIDs.insert(targetIdentity, speakerPersonIDs.value(sourceIdentity));
        speakerPersonIDs.remove(sourceIdentity);
    }

    commitUndoableEdit(TranscriptBlockParser::serialize(blocks), speakerNames, speakerPersonIDs,
                       QStringLiteral("Speakers merged"), undoManager, QStringLiteral("Merge Speakers"));
    m_shown.clearTranscriptBlockSelection();
}

void TranscriptSessionController::commitUndoableEdit(const QString &body, const QMap<QString, QString> &speakerNames,
                                                     const QMap<QString, QUuid> &speakerPersonIDs,
                                                     const QString &status, QUndoStack *undoManager,
                                                     const QString &actionName)
{
    if (!m_shown.transcript())
        return;
    const TranscriptDocument before = *m_shown.transcript();
    TranscriptDocument after = before;
    after.body = body;
    after.speakerNames = speakerNames;
    after.speakerPersonIDs = speakerPersonIDs;
    after.schemaVersion = TranscriptDocument::currentSchemaVersion;
    after.reconcileSpeakerPaletteSlots();
    after.updatedAt = m_now();
    m_shown.setTranscript(after);

    persistCurrentTranscript(status);
    // Registered whatever the save's outcome: the edit is shown, so the user can take it back.
    if (undoManager)
        registerSpeakerRepairUndo({before, std::move(after)}, undoManager, actionName);
}

void TranscriptSessionController::registerSpeakerRepairUndo(SpeakerEdit edit, QUndoStack *undoManager,
                                                            const QString &actionName)
{
    // The stack belongs to the window and may outlive the session; a step taken after that does nothing.
    const QPointer self(this);
    auto revert = [self](const SpeakerEdit &edit, bool undoing) -> std::optional<SpeakerEdit> {
        if (!self)
            return std::nullopt;
        return self->restoreSpeakerRepairTranscript(edit, undoing);
    };
    undoManager->push(new SpeakerRepairUndoCommand(std::move(edit), std::move(revert), actionName));
}

std::optional<SpeakerEdit> TranscriptSessionController::restoreSpeakerRepairTranscript(const SpeakerEdit &edit,
                                                                                       bool undoing)
{
    const std::optional<TranscriptDocument> shown = m_shown.transcript();
    // Another transcript is shown now: the step is used up and changes nothing in either transcript.
    if (!shown || shown->recordingFolderPath != edit.before.recordingFolderPath || shown->origin != edit.before.origin)
        return std::nullopt;
    // Turns split or renamed since would be lost by putting the older body back. Typing undone since may have
    // written the body out anew, so the turns are compared as they read.
    if (shown->body != edit.after.body
        && TranscriptBlockParser::parse(shown->body) != TranscriptBlockParser::parse(edit.after.body)) {
        m_statusAlerts.setStatusText(undoing ? QStringLiteral("Speaker edit not undone: the transcript changed since")
                                             : QStringLiteral("Speaker edit not redone: the transcript changed since"));
        return std::nullopt;
    }

    TranscriptDocument restored = edit.before;
    if (*shown != edit.after) {
        // Something outside the speakers changed since (a bookmark, relinked media, a person link): only
        // what the edit changed goes back.
        restored = *shown;
        restored.body = edit.before.body;
        restoreChangedEntries(restored.speakerNames, edit.before.speakerNames, edit.after.speakerNames);
        restoreChangedEntries(restored.speakerPersonIDs, edit.before.speakerPersonIDs, edit.after.speakerPersonIDs);
        restoreChangedEntries(restored.speakerPaletteSlots, edit.before.speakerPaletteSlots,
                              edit.after.speakerPaletteSlots);
        restored.reconcileSpeakerPaletteSlots();
        restored.updatedAt = m_now();
    }
    m_shown.setTranscript(restored);
    persistCurrentTranscript(undoing ? QStringLiteral("Speaker edit undone") : QStringLiteral("Speaker edit redone"));
    m_shown.clearTranscriptBlockSelection();
    return SpeakerEdit{*shown, std::move(restored)};
}
