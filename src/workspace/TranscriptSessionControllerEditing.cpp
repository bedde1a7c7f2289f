#include "workspace/TranscriptSessionController.h"

#include "models/TextLines.h"
#include "platform/LargePages.h"
#include "workspace/BackgroundWork.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/SpeakerLabels.h"
#include "workspace/StatusAlertsController.h"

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

// Whether the reading is of that very string: the body an edit handed on is the reading's own.
bool isReadingInMemory(const ParsedTranscriptBody &parsed, const QString &body)
{
    return parsed.body().constData() == body.constData() && parsed.body().size() == body.size();
}

// Whether the reading is of that body. The reading's own string is told at once, where comparing a meeting of many
// hours with itself would read it all, several times for every key.
bool isReadingOf(const ParsedTranscriptBody &parsed, const QString &body)
{
    return isReadingInMemory(parsed, body) || parsed.body() == body;
}

// What the reading's edits want made for them: room for a body of its body's size, and as many blocks as it has;
// none of either while enough are kept free.
struct WantedSpareMemory {
    qsizetype bodySize = 0;
    qsizetype blockCount = 0;

    bool any() const { return bodySize > 0 || blockCount > 0; }
};

WantedSpareMemory wantedSpareMemory(const ParsedTranscriptBody &parsed, ParsedTranscriptBody::Ahead ahead)
{
    return {.bodySize = parsed.wantsSpareBody(ahead) ? parsed.body().size() : 0,
            .blockCount = parsed.wantsSpareBlocks() ? parsed.blocks().size() : 0};
}

// The block whose text alone the edit changed: every turn kept its heading, speaker and place.
std::optional<int> onlyTextOf(int blockID, ParsedTranscriptBody::BlockTextEdit edit)
{
    return edit == ParsedTranscriptBody::BlockTextEdit::textOnly ? std::optional(blockID) : std::nullopt;
}

} // namespace

ParsedTranscriptBody &TranscriptSessionController::parsedBody(const QString &body)
{
    if (!isReadingOf(m_parsedBody, body))
        m_parsedBody = ParsedTranscriptBody(body);
    return m_parsedBody;
}

void TranscriptSessionController::adoptParsedBody(ParsedTranscriptBody parsed)
{
    // The previous transcript's turns, for a meeting of many hours, take longer to free than a frame lasts.
    releaseInBackground(std::exchange(m_parsedBody, std::move(parsed)));
}

QList<TranscriptBlock> TranscriptSessionController::shownBodyBlocks() const
{
    const QString body = m_shown.transcript() ? m_shown.transcript()->body : QString();
    return isReadingOf(m_parsedBody, body) ? m_parsedBody.blocks() : TranscriptBlockParser::parse(body);
}

void TranscriptSessionController::updateTranscriptBlock(int blockID, const QString &text, QUndoStack *undoManager)
{
    if (!m_shown.transcript())
        return;
    ParsedTranscriptBody &parsed = parsedBody(m_shown.transcript()->body);
    const auto block = std::ranges::find(parsed.blocks(), blockID, &TranscriptBlock::id);
    if (block == parsed.blocks().end())
        return;
    const QString before = block->text.toString();
    // What a worker makes ahead did not come in time: the key makes its own memory, faulted in at once, which costs
    // a fraction of what faulting it in page by page as the body is written does.
    if (const WantedSpareMemory wanted = wantedSpareMemory(parsed, ParsedTranscriptBody::Ahead::nextEdit);
        wanted.any()) {
        (void)parsed.keepSpareMemory(
            ParsedTranscriptBody::makeSpareMemory(wanted.bodySize, wanted.blockCount, &faultInOnLargePages));
    }
    const qsizetype blockCount = parsed.blocks().size();
    const ParsedTranscriptBody::BlockTextEdit edit = parsed.setBlockText(blockID, text);
    // A heading typed into the text makes turns of it: that is no longer typing in one turn.
    const bool staysOneTurn = parsed.blocks().size() == blockCount;
    const QString after = staysOneTurn ? parsed.blocks().at(blockID).text.toString() : QString();
    const QString body = parsed.body();
    if (!publishTranscriptBody(body, onlyTextOf(blockID, edit)))
        return;
    saveTypedTranscript();
    prepareForTyping();
    if (undoManager && staysOneTurn && before != after) {
        const TranscriptDocument &shown = *m_shown.transcript();
        // The stack belongs to the window and may outlive the session; a step taken after that does nothing.
        const QPointer self(this);
        undoManager->push(
            new TranscriptTypingUndoCommand({shown.recordingFolderPath, shown.origin, blockID, before, after},
                                            [self](const TypedTurnText &change, bool undoing) {
                                                return self && self->revertTypedText(change, undoing);
                                            }));
    }
}

bool TranscriptSessionController::revertTypedText(const TypedTurnText &change, bool undoing)
{
    const std::optional<TranscriptDocument> &shown = m_shown.transcript();
    if (!shown || shown->recordingFolderPath != change.recordingFolderPath || shown->origin != change.origin)
        return false;
    ParsedTranscriptBody &parsed = parsedBody(shown->body);
    const auto block = std::ranges::find(parsed.blocks(), change.blockID, &TranscriptBlock::id);
    if (block == parsed.blocks().end() || block->text != change.after) {
        m_statusAlerts.setStatusText(undoing ? QStringLiteral("Typing not undone: the turn changed since")
                                             : QStringLiteral("Typing not redone: the turn changed since"));
        return false;
    }
    const ParsedTranscriptBody::BlockTextEdit edit = parsed.setBlockText(change.blockID, change.before);
    if (publishTranscriptBody(parsed.body(), onlyTextOf(change.blockID, edit)))
        saveTypedTranscript();
    return true;
}

void TranscriptSessionController::saveTypedTranscript()
{
    const TranscriptDocument &transcript = *m_shown.transcript();
    const std::optional<MeetingRecording> recording = savedRecording();
    m_typedTextWriter.schedule(shownTranscriptFile(transcript, recording),
                               shownTranscriptWrite(transcript, recording,
                                                    [this, recording](const Result<QString> &written) {
                                                        reportTranscriptSave(written, recording,
                                                                             QStringLiteral("Edits saved locally"));
                                                    }));
}

void TranscriptSessionController::prepareForTyping()
{
    const std::optional<TranscriptDocument> &shown = m_shown.transcript();
    // Only a reading of the shown body is made ready for: reading the body again here would cost more than it
    // spares.
    if (m_makingSpareMemory || !shown || !isReadingInMemory(m_parsedBody, shown->body))
        return;
    const WantedSpareMemory wanted = wantedSpareMemory(m_parsedBody, ParsedTranscriptBody::Ahead::comingEdits);
    if (!wanted.any())
        return;
    m_makingSpareMemory = true;
    thenInContext(runInBackground(BackgroundPriority::userInitiated,
                                  [wanted] {
                                      return ParsedTranscriptBody::makeSpareMemory(wanted.bodySize, wanted.blockCount,
                                                                                   &faultInOnLargePages);
                                  }),
                  this, [this](Result<ParsedTranscriptBody::SpareMemory> memory) {
                      m_makingSpareMemory = false;
                      if (!memory)
                          return;
                      ParsedTranscriptBody::SpareMemory leftOver = m_parsedBody.keepSpareMemory(std::move(*memory));
                      // Memory the size of a long meeting takes longer to free than a frame lasts.
                      if (!leftOver.body.isNull() || !leftOver.blocks.isEmpty())
                          releaseInBackground(std::move(leftOver));
                      // A key typed meanwhile may have taken what was made.
                      prepareForTyping();
                  });
}

void TranscriptSessionController::saveTypedTextNow()
{
    m_typedTextWriter.flush();
}

void TranscriptSessionController::finishTypedTextSaving()
{
    m_typedTextWriter.finishAll();
}

void TranscriptSessionController::writeInOrder(SerialFileWriter::Write write)
{
    m_typedTextWriter.scheduleKept(std::move(write));
}

void TranscriptSessionController::writeShownTranscriptInOrder(TranscriptDocument transcript,
                                                              std::optional<MeetingRecording> recording,
                                                              WriteOutcome outcome)
{
    writeInOrder(shownTranscriptWrite(std::move(transcript), std::move(recording), std::move(outcome)));
}

SerialFileWriter::Write TranscriptSessionController::shownTranscriptWrite(TranscriptDocument transcript,
                                                                          std::optional<MeetingRecording> recording,
                                                                          WriteOutcome outcome, WriteOrigin origin)
{
    if (transcript.origin == TranscriptDocument::Origin::sample && m_sampleBeingReplaced)
        return SerialFileWriter::Write([] {}, [](const VoidResult &) {});
    return SerialFileWriter::Write(
        [store = m_store, transcript, recording] { return writeShownTranscript(store, transcript, recording); },
        // Run by the writer, which goes first when this controller goes. A write that threw is kept as one that
        // failed, so the edits stay to be written again.
        [this, transcript, recording, outcome = std::move(outcome), origin](const Result<QString> &written) {
            takeWriteOutcome(transcriptPlace(transcript, recording), transcript, recording, written, origin);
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

bool TranscriptSessionController::publishTranscriptBody(const QString &body, std::optional<int> onlyTextOfBlock)
{
    if (!m_shown.transcript() || m_shown.transcript()->body == body)
        return false;
    if (onlyTextOfBlock) {
        m_shown.setTurnText(*onlyTextOfBlock, body, m_now());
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

void TranscriptSessionController::renameSpeaker(TranscriptDocument &transcript, const QString &canonicalName,
                                                const QString &newName)
{
    const QString previousName = transcript.speakerNames.value(canonicalName, canonicalName);
    if (newName == canonicalName)
        transcript.speakerNames.remove(canonicalName);
    else
        transcript.speakerNames.insert(canonicalName, newName);
    transcript.body = TranscriptBlockParser::replacingSpeakerLabel(previousName, newName, transcript.body);
    transcript.reconcileSpeakerPaletteSlots();
}

void TranscriptSessionController::updateSpeakerName(const QString &canonicalName, const QString &displayName)
{
    if (!m_shown.transcript())
        return;
    const Result<QString> typed = typedSpeakerName(displayName);
    if (!typed) {
        m_statusAlerts.setErrorMessage(typed.error().message);
        return;
    }
    const QString previousName = m_shown.transcript()->speakerNames.value(canonicalName, canonicalName);
    const QString newName = typed->isEmpty() ? canonicalName : *typed;
    if (newName == previousName)
        return;
    // Both speakers' headings would read the same from then on, and nothing could tell them apart again.
    if (isShownByAnotherSpeaker(canonicalName, newName)) {
        m_statusAlerts.setErrorMessage(speakerNameTakenMessage(newName));
        return;
    }

    TranscriptDocument renamed = *m_shown.transcript();
    renameSpeaker(renamed, canonicalName, newName);
    renamed.updatedAt = m_now();
    m_shown.setTranscript(std::move(renamed));
    persistCurrentTranscript(QStringLiteral("Speaker names saved locally"));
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
