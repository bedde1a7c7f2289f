#include "services/TranscriptFileStore.h"
#include "workspace/TranscriptSessionController.h"

#include "models/TextLines.h"
#include "models/TextRange.h"
#include "platform/LargePages.h"
#include "workspace/BackgroundWork.h"
#include "workspace/SerialFileWriter.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/SpeakerLabels.h"
#include "workspace/SplitTurnAvailability.h"
#include "workspace/StatusReporting.h"
#include "workspace/TranscriptTypingUndoCommand.h"

#include <QPointer>
#include <QUndoStack>

#include <algorithm>
#include <utility>

namespace {

// Whether both bodies hold the same turns in the same places: selected block ids are positions, so once
// turns come, go or change places they would name other turns.
bool haveSameTurns(const QList<TranscriptBlock> &blocks, const QList<TranscriptBlock> &otherBlocks)
{
    return std::ranges::equal(blocks, otherBlocks, [](const TranscriptBlock &block, const TranscriptBlock &other) {
        return block.headingStyle == other.headingStyle && block.speaker == other.speaker;
    });
}

// The block whose text alone the edit changed: every turn kept its heading, speaker and place.
std::optional<int> onlyTextOf(int blockID, ParsedTranscriptBody::BlockTextEdit edit)
{
    return edit == ParsedTranscriptBody::BlockTextEdit::textOnly ? std::optional(blockID) : std::nullopt;
}

} // namespace

ParsedTranscriptBody &TranscriptSessionController::parsedBody(const QString &body)
{
    if (!m_parsedBody.isUnchangedReadingOf(body) && m_parsedBody.body() != body)
        m_parsedBody = ParsedTranscriptBody(body);
    return m_parsedBody;
}

ParsedTranscriptBody &TranscriptSessionController::shownParsedBody()
{
    // Only the keys handed on here make the shown body a typed one, each from this reading.
    if (m_shown.typedBody())
        return m_parsedBody;
    return parsedBody(m_shown.transcript()->body);
}

void TranscriptSessionController::adoptParsedBody(ParsedTranscriptBody parsed)
{
    // The previous transcript's turns, for a meeting of many hours, take longer to free than a frame lasts.
    releaseInBackground(std::exchange(m_parsedBody, std::move(parsed)));
}

QList<TranscriptBlock> TranscriptSessionController::shownBodyBlocks() const
{
    if (m_shown.typedBody())
        return m_parsedBody.blocks();
    const QString body = m_shown.transcript() ? m_shown.transcript()->body : QString();
    return m_parsedBody.isUnchangedReadingOf(body) || m_parsedBody.body() == body ? m_parsedBody.blocks()
                                                                                  : TranscriptBlockParser::parse(body);
}

void TranscriptSessionController::updateTranscriptBlock(int blockID, const QString &text, QUndoStack *undoManager)
{
    if (!m_shown.hasTranscript())
        return;
    ParsedTranscriptBody &parsed = shownParsedBody();
    const auto block = std::ranges::find(parsed.blocks(), blockID, &TranscriptBlock::id);
    if (block == parsed.blocks().end())
        return;
    const QString before = block->text.toString();
    // What a worker makes ahead did not come in time: the key makes its own memory, faulted in at once, which costs
    // a fraction of what faulting it in page by page as the blocks are written does.
    if (parsed.wantsSpareBlocks())
        (void)parsed.keepSpareBlocks(ParsedTranscriptBody::makeSpareBlocks(parsed.blocks().size(), &faultInOnLargePages));
    const qsizetype blockCount = parsed.blocks().size();
    const ParsedTranscriptBody::BlockTextEdit edit = setTypedBlockText(parsed, blockID, text);
    // A heading typed into the text makes turns of it: that is no longer typing in one turn.
    const bool staysOneTurn = parsed.blocks().size() == blockCount;
    const QString after = staysOneTurn ? parsed.blocks().at(blockID).text.toString() : QString();
    if (!publishEditedBody(parsed, onlyTextOf(blockID, edit)))
        return;
    saveTypedTranscript();
    prepareForTyping();
    if (undoManager && staysOneTurn && before != after) {
        const std::optional<TranscriptDocument> shown = m_shown.transcriptWithoutBody();
        // The stack belongs to the window and may outlive the session; a step taken after that does nothing.
        const QPointer self(this);
        undoManager->push(
            new TranscriptTypingUndoCommand({shown->recordingFolderPath, shown->origin, blockID, before, after},
                                            [self](const TypedTurnText &change, bool undoing) {
                                                return self && self->revertTypedText(change, undoing);
                                            }));
    }
}

ParsedTranscriptBody::BlockTextEdit TranscriptSessionController::setTypedBlockText(ParsedTranscriptBody &parsed,
                                                                                 int blockID, const QString &text)
{
    for (RenameOnItsWay &onItsWay : m_renamesOnTheirWay)
        onItsWay.typedSince.append({.blockID = blockID, .text = text});
    return parsed.setBlockText(blockID, text);
}

bool TranscriptSessionController::revertTypedText(const TypedTurnText &change, bool undoing)
{
    const std::optional<TranscriptDocument> shown = m_shown.transcriptWithoutBody();
    if (!shown || shown->recordingFolderPath != change.recordingFolderPath || shown->origin != change.origin)
        return false;
    ParsedTranscriptBody &parsed = shownParsedBody();
    const auto block = std::ranges::find(parsed.blocks(), change.blockID, &TranscriptBlock::id);
    if (block == parsed.blocks().end() || block->text != change.after) {
        m_statusAlerts.setStatusText(undoing ? QStringLiteral("Typing not undone: the turn changed since")
                                             : QStringLiteral("Typing not redone: the turn changed since"));
        return false;
    }
    const ParsedTranscriptBody::BlockTextEdit edit = setTypedBlockText(parsed, int(change.blockID), change.before);
    if (publishEditedBody(parsed, onlyTextOf(change.blockID, edit)))
        saveTypedTranscript();
    return true;
}

void TranscriptSessionController::saveTypedTranscript()
{
    m_typedTextWriter->schedule(shownTranscriptFile(*m_shown.transcriptWithoutBody(), savedRecording()),
                               shownTranscriptSave(QStringLiteral("Edits saved locally")));
}

SerialFileWrite TranscriptSessionController::shownTranscriptSave(const QString &status)
{
    // The typed body is written a stretch at a time from the turns; a body set whole is written as it is.
    TranscriptDocument transcript = m_shown.typedBody() ? *m_shown.transcriptWithoutBody() : *m_shown.transcript();
    const WrittenTranscriptBody body = m_shown.typedBody().value_or(WrittenTranscriptBody(std::exchange(transcript.body, {})));
    const std::optional<MeetingRecording> recording = savedRecording();
    return shownTranscriptWrite(std::move(transcript), body, recording,
                                [this, recording, status](const Result<QString> &written) {
                                    reportTranscriptSave(written, recording, status);
                                });
}

void TranscriptSessionController::prepareForTyping()
{
    // Only a reading of the shown body is made ready for: reading the body again here would cost more than it
    // spares.
    const bool readsShownBody = m_shown.typedBody()
        || (m_shown.hasTranscript() && m_parsedBody.isUnchangedReadingOf(m_shown.transcript()->body));
    if (m_makingSpareMemory || !readsShownBody || !m_parsedBody.wantsSpareBlocks())
        return;
    m_makingSpareMemory = true;
    thenInContext(runInBackground(BackgroundPriority::userInitiated,
                                  [blockCount = m_parsedBody.blocks().size()] {
                                      return ParsedTranscriptBody::makeSpareBlocks(blockCount, &faultInOnLargePages);
                                  }),
                  this, [this](Result<QList<TranscriptBlock>> blocks) {
                      m_makingSpareMemory = false;
                      if (!blocks)
                          return;
                      QList<TranscriptBlock> leftOver = m_parsedBody.keepSpareBlocks(std::move(*blocks));
                      // A long meeting's turns take longer to free than a frame lasts.
                      if (!leftOver.isEmpty())
                          releaseInBackground(std::move(leftOver));
                      // A key typed meanwhile may have taken what was made.
                      prepareForTyping();
                  });
}

void TranscriptSessionController::saveTypedTextNow()
{
    m_typedTextWriter->flush();
}

void TranscriptSessionController::finishTypedTextSaving()
{
    m_typedTextWriter->finishAll();
}

QFuture<void> TranscriptSessionController::typedTextWritten()
{
    return m_typedTextWriter->whenWritten();
}

void TranscriptSessionController::writeInOrder(SerialFileWrite write)
{
    m_typedTextWriter->scheduleKept(std::move(write));
}

bool TranscriptSessionController::isWriting() const
{
    return !m_typedTextWriter->isIdle();
}

void TranscriptSessionController::writeShownTranscriptInOrder(TranscriptDocument transcript,
                                                              std::optional<MeetingRecording> recording,
                                                              WriteOutcome outcome)
{
    writeInOrder(shownTranscriptWrite(std::move(transcript), std::move(recording), std::move(outcome)));
}

SerialFileWrite TranscriptSessionController::shownTranscriptWrite(TranscriptDocument transcript,
                                                                  std::optional<MeetingRecording> recording,
                                                                  WriteOutcome outcome, WriteOrigin origin)
{
    WrittenTranscriptBody body(std::exchange(transcript.body, QString()));
    return shownTranscriptWrite(std::move(transcript), std::move(body), std::move(recording), std::move(outcome),
                                origin);
}

SerialFileWrite TranscriptSessionController::shownTranscriptWrite(TranscriptDocument withoutBody,
                                                                  WrittenTranscriptBody body,
                                                                  std::optional<MeetingRecording> recording,
                                                                  WriteOutcome outcome, WriteOrigin origin)
{
    if (withoutBody.origin == TranscriptDocument::Origin::sample && m_sampleBeingReplaced)
        return SerialFileWrite([] {}, [](const VoidResult &) {});
    return SerialFileWrite(
        [store = *m_store, withoutBody, body, recording] {
            return writeShownTranscript(store, withoutBody, body, recording);
        },
        // Run by the writer, which goes first when this controller goes. A write that threw is kept as one that
        // failed, so the edits stay to be written again: only then is the body made whole, to be kept.
        [this, withoutBody, body, recording, outcome = std::move(outcome), origin](const Result<QString> &written) {
            const QString place = transcriptPlace(withoutBody, recording);
            if (written || origin != WriteOrigin::edit) {
                takeWriteOutcome(place, withoutBody, recording, written, origin);
            } else {
                TranscriptDocument whole = withoutBody;
                whole.body = body.whole();
                takeWriteOutcome(place, whole, recording, written, origin);
            }
            outcome(written);
        });
}

QString TranscriptSessionController::transcriptPlace(const TranscriptDocument &transcript,
                                                     const std::optional<MeetingRecording> &recording)
{
    // As `writeShownTranscript` chooses the file.
    if (transcript.origin == TranscriptDocument::Origin::sample)
        return samplePlace;
    if (recording)
        return recordingPlace(*recording);
    return QStringLiteral("saved ") + transcript.recordingFolderPath;
}

QString TranscriptSessionController::recordingPlace(const MeetingRecording &recording)
{
    return QStringLiteral("recording ") + recording.recordingID();
}

QString TranscriptSessionController::shownTranscriptFile(const TranscriptDocument &transcript,
                                                         const std::optional<MeetingRecording> &recording)
{
    // Of the same document: a later write with the same name holds everything an earlier one did.
    return transcriptPlace(transcript, recording) + QStringLiteral(" created ")
        + transcript.createdAt.toString(Qt::ISODateWithMs);
}

void TranscriptSessionController::updateTranscriptBody(const QString &body)
{
    if (publishTranscriptBody(body))
        persistCurrentTranscript(QStringLiteral("Edits saved locally"));
}

bool TranscriptSessionController::publishEditedBody(const ParsedTranscriptBody &parsed,
                                                    std::optional<int> onlyTextOfBlock)
{
    // The shown body is this reading's: an edit that left it as it was has nothing to show or save.
    if (parsed.bodyRevision() == m_publishedRevision && m_shown.typedBody())
        return false;
    m_publishedRevision = parsed.bodyRevision();
    if (onlyTextOfBlock) {
        m_shown.setTurnText(*onlyTextOfBlock, parsed.written(), m_now());
        return true;
    }
    return publishTranscriptBody(parsed.body());
}

bool TranscriptSessionController::publishTranscriptBody(const QString &body, std::optional<int> onlyTextOfBlock)
{
    if (!m_shown.transcript() || m_shown.transcript()->body == body)
        return false;
    if (onlyTextOfBlock) {
        m_shown.setTurnText(*onlyTextOfBlock, WrittenTranscriptBody(body), m_now());
        return true;
    }
    TranscriptDocument edited = *m_shown.transcript();
    const QList<TranscriptBlock> blocks = parsedBody(body).blocks();
    if (!m_shown.selectedTranscriptBlockIDs().isEmpty()
        && !haveSameTurns(TranscriptBlockParser::parse(edited.body), blocks))
        m_shown.clearTranscriptBlockSelection();
    edited.body = body;
    edited.reconcileSpeakerPaletteSlots(blocks);
    edited.updatedAt = m_now();
    m_shown.setTranscript(std::move(edited));
    return true;
}

SplitTurnAvailability TranscriptSessionController::splitTurnAvailability(
    int blockID, const std::optional<TextRange> &selectedRange) const
{
    // The editor's blocks differ from the body's only in the speakers of linked people, which a split does
    // not look at; the body's blocks spare reading the people catalog on every check.
    const QList<TranscriptBlock> blocks = shownBodyBlocks();
    const auto block = std::ranges::find(blocks, blockID, &TranscriptBlock::id);
    if (block == blocks.end())
        return SplitTurnAvailability::unavailable(QStringLiteral("This transcript turn is no longer available."));
    if (!selectedRange)
        return SplitTurnAvailability::unavailable(
            QStringLiteral("Place the insertion point or select the suffix where the new turn should begin."));

    const QStringView text = block->text.view();
    const qsizetype location = selectedRange->location;
    const bool insideCharacter = location > 0 && location < text.size() && text.at(location).isLowSurrogate()
        && text.at(location - 1).isHighSurrogate();
    if (location < 0 || location > text.size() || selectedRange->length < 0
        || selectedRange->length > text.size() - location || insideCharacter)
        return SplitTurnAvailability::unavailable(QStringLiteral("The current text selection is no longer valid."));

    if (text.first(location).trimmed().isEmpty())
        return SplitTurnAvailability::unavailable(
            QStringLiteral("Move the split boundary after the beginning of this turn."));
    if (text.sliced(location).trimmed().isEmpty())
        return SplitTurnAvailability::unavailable(
            QStringLiteral("Move the split boundary before the end of this turn."));
    return SplitTurnAvailability::available();
}

bool TranscriptSessionController::splitTranscriptTurn(int blockID, const std::optional<TextRange> &selectedRange,
                                                      QUndoStack *undoManager)
{
    const SplitTurnAvailability availability = splitTurnAvailability(blockID, selectedRange);
    if (!availability.isAvailable()) {
        m_statusAlerts.setErrorMessage(availability.unavailableReason);
        m_statusAlerts.setStatusText(QStringLiteral("Split Turn unavailable"));
        return false;
    }
    if (!m_shown.transcript())
        return false;
    const TranscriptDocument transcript = *m_shown.transcript();
    QList<TranscriptBlock> blocks = shownBodyBlocks();
    const auto block = std::ranges::find(blocks, blockID, &TranscriptBlock::id);
    if (block == blocks.end() || selectedRange->location > block->text.size())
        return false;

    const qsizetype position = block->id;
    TranscriptBlock newTurn{
        .id = position + 1,
        .headingStyle = TranscriptBlock::HeadingStyle::derivedSplit(),
        .speaker = block->speaker,
        .text = block->text.view().sliced(selectedRange->location).trimmed().toString(),
    };
    block->text = block->text.view().first(selectedRange->location).trimmed().toString();
    blocks.insert(position + 1, std::move(newTurn));

    commitUndoableEdit(TranscriptBlockParser::serialize(blocks), transcript.speakerNames, transcript.speakerPersonIDs,
                       QStringLiteral("Turn split · new turn has no timestamp"), undoManager,
                       QStringLiteral("Split Turn"));
    m_shown.selectOnlyTranscriptBlock(static_cast<int>(position + 1));
    m_statusAlerts.setErrorMessage(std::nullopt);
    return true;
}

Result<QString> TranscriptSessionController::typedSpeakerName(const QString &typed)
{
    // A name stands on its heading line: a line break in it would start a new line of text.
    QString name;
    bool afterBreak = false;
    for (const QChar character : typed.trimmed()) {
        const bool isBreak = isNewlineCharacter(character) || character == QLatin1Char('\t');
        if (!isBreak)
            name += character;
        else if (!afterBreak)
            name += QLatin1Char(' ');
        afterBreak = isBreak;
    }
    if (name.size() > longestSpeakerLabel)
        return std::unexpected(
            Error::failure(QStringLiteral("A speaker name can have at most %1 characters.").arg(longestSpeakerLabel)));
    return name;
}

bool TranscriptSessionController::isShownByAnotherSpeaker(const QString &canonicalName, const QString &name) const
{
    return std::ranges::any_of(speakerNameEntries(), [&](const SpeakerNameEntry &entry) {
        return entry.canonicalName != canonicalName && entry.displayName == name;
    });
}

ParsedTranscriptBody TranscriptSessionController::renameSpeaker(TranscriptDocument &transcript,
                                                                const QString &canonicalName, const QString &newName)
{
    const QString previousName = transcript.speakerNames.value(canonicalName, canonicalName);
    giveSpeakerName(transcript, canonicalName, newName);
    transcript.body = TranscriptBlockParser::replacingSpeakerLabel(previousName, newName, transcript.body);
    ParsedTranscriptBody reading(transcript.body);
    transcript.reconcileSpeakerPaletteSlots(reading.blocks());
    return reading;
}

void TranscriptSessionController::giveSpeakerName(TranscriptDocument &transcript, const QString &canonicalName,
                                                  const QString &newName)
{
    if (newName == canonicalName)
        transcript.speakerNames.remove(canonicalName);
    else
        transcript.speakerNames.insert(canonicalName, newName);
}

std::optional<QString> TranscriptSessionController::updateSpeakerName(const QString &canonicalName,
                                                                     const QString &displayName)
{
    const std::optional<TranscriptDocument> shown = m_shown.transcriptWithoutBody();
    if (!shown)
        return std::nullopt;
    const Result<QString> typed = typedSpeakerName(displayName);
    if (!typed) {
        m_statusAlerts.setErrorMessage(typed.error().message);
        return std::nullopt;
    }
    const QString newName = typed->isEmpty() ? canonicalName : *typed;
    if (newName == shown->speakerNames.value(canonicalName, canonicalName))
        return newName;
    const bool renaming = renameSpeakerInHeadings(
        {.canonicalName = canonicalName, .newName = newName, .status = QStringLiteral("Speaker names saved locally")});
    return renaming ? std::optional(newName) : std::nullopt;
}

bool TranscriptSessionController::renameSpeakerInHeadings(SpeakerRename rename)
{
    std::optional<TranscriptDocument> renamed = m_shown.transcriptWithoutBody();
    if (!renamed)
        return false;
    // Both speakers' headings would read the same from then on, and nothing could tell them apart again.
    if (isShownByAnotherSpeaker(rename.canonicalName, rename.newName)) {
        m_statusAlerts.setErrorMessage(speakerNameTakenMessage(rename.newName));
        return false;
    }
    if (rename.alongWith)
        rename.alongWith(*renamed);
    renamed->updatedAt = m_now();

    const QString previousName = renamed->speakerNames.value(rename.canonicalName, rename.canonicalName);
    if (previousName == rename.newName) {
        // Every heading shows the name already: the document's other changes alone are made, here and now.
        giveSpeakerName(*renamed, rename.canonicalName, rename.newName);
        renamed->body = m_shown.transcript()->body;
        renamed->reconcileSpeakerPaletteSlots(shownBodyBlocks());
        m_shown.setTranscript(std::move(renamed));
        persistCurrentTranscript(rename.status);
        if (rename.shown)
            rename.shown();
        return true;
    }

    const quint64 renameID = ++m_lastRenameID;
    m_renamesOnTheirWay.insert(renameID, {});
    // Taken as it stands, without making a typed body whole here: the writer's thread does that.
    const WrittenTranscriptBody body = m_shown.typedBody().value_or(WrittenTranscriptBody(m_shown.transcript()->body));
    writeInOrder(SerialFileWrite(
        [renamed = *renamed, body, canonicalName = rename.canonicalName, newName = rename.newName]() mutable {
            renamed.body = body.whole();
            ParsedTranscriptBody reading = renameSpeaker(renamed, canonicalName, newName);
            return RenamedTranscript{.transcript = std::move(renamed), .reading = std::move(reading)};
        },
        [this, renameID, rename](Result<RenamedTranscript> made) {
            showRenamedTranscript(renameID, rename, std::move(made));
        }));
    return true;
}

void TranscriptSessionController::showRenamedTranscript(quint64 renameID, SpeakerRename rename,
                                                        Result<RenamedTranscript> made)
{
    const RenameOnItsWay onItsWay = m_renamesOnTheirWay.take(renameID);
    if (!made) {
        m_statusAlerts.reportFailure(made.error().message, QStringLiteral("Speaker not renamed"));
        return;
    }
    const std::optional<TranscriptDocument> shown = m_shown.transcriptWithoutBody();
    const TranscriptDocument &renamed = made->transcript;
    // Leaving the transcript waits for the rename, as for a write; one shown in its place without leaving it
    // (a transcription's new one) takes the place of what was renamed.
    if (!shown || shown->recordingFolderPath != renamed.recordingFolderPath || shown->origin != renamed.origin
        || shown->createdAt != renamed.createdAt)
        return;
    if (onItsWay.shownChangedOtherwise) {
        renameSpeakerInHeadings(std::move(rename));
        return;
    }

    adoptParsedBody(std::move(made->reading));
    // The shown body is the reading's own string: that tells every view that asks for the turns that this reading
    // holds them, so none reads the body again.
    TranscriptDocument withBody = std::move(made->transcript);
    withBody.body = m_parsedBody.body();
    m_shown.setTranscript(std::move(withBody));
    // The keys typed meanwhile went into the reading before the rename: they go into the renamed one as typed.
    for (const TypedText &typed : onItsWay.typedSince)
        publishEditedBody(m_parsedBody,
                          onlyTextOf(typed.blockID, setTypedBlockText(m_parsedBody, typed.blockID, typed.text)));
    persistCurrentTranscript(rename.status);
    prepareForTyping();
    if (rename.shown)
        rename.shown();
}

QString TranscriptSessionController::speakerNameTakenMessage(const QString &name)
{
    return QStringLiteral("Another speaker is already shown as “%1”. Merge the two speakers to combine them.")
        .arg(name);
}

QStringList TranscriptSessionController::detectedSpeakerLabels(const QString &body)
{
    return speakerLabelsOf(TranscriptBlockParser::parse(body));
}
