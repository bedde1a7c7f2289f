#pragma once

#include "models/KeptSpares.h"
#include "models/TranscriptBlock.h"
#include "models/WrittenTranscriptBody.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// A transcript body read into blocks, for the editor's keystrokes: each one replaces the text of one block,
// and reading and writing a two-hour body whole, twice, for every character typed would cost more than
// saving it. A body whose blocks' written forms stand in it, in order, is edited one block at a time: a change of
// one block's text rewrites and rereads that block alone, and the body from then on is what the blocks write out,
// never held whole (a body written otherwise, with more blank space between its turns, is so joined anew at its
// first edit).
//
// A turn whose text is typed away keeps its place among the blocks, though the body, which has no way of
// writing a turn without speaker or text, no longer holds it: the passage before the first heading, a timed
// or untimed turn without speaker. What is typed next goes back into it, and the turns after it keep their
// ids meanwhile. Reading a body anew lets such turns go.
class ParsedTranscriptBody {
public:
    ParsedTranscriptBody() = default;
    explicit ParsedTranscriptBody(QString body);

    // The whole body, made anew after an edit: for a caller that needs it whole, never for a keystroke.
    QString body() const;
    // The body as its blocks write it after an edit, else as it was read, without copying any text.
    WrittenTranscriptBody written() const;
    // Whether no edit changed the body and it is that very string, told without reading it.
    bool isUnchangedReadingOf(const QString &body) const;
    // Counts the edits that changed the body: an edit that leaves it as it was (a blank typed at a turn's end, which
    // writing trims) changes nothing to show or save.
    qsizetype bodyRevision() const { return m_bodyRevision; }
    // The body's blocks, with the emptied turns still in their places.
    const QList<TranscriptBlock> &blocks() const { return m_blocks; }

    // What replacing one block's text did to the body's turns.
    enum class BlockTextEdit {
        // No block has the id: nothing changed.
        noSuchBlock,
        // Every turn keeps its heading and speaker; only that block's text changed.
        textOnly,
        // The text made turns of its own, or turns read back otherwise.
        turnsChanged,
    };

    // Becomes the body that writing out the blocks with one block's text replaced gives: exactly
    // `TranscriptBlockParser::serialize(changedBlocks)`, read into blocks (emptied turns kept).
    BlockTextEdit setBlockText(qsizetype blockID, const QString &text);

    // A block that the body keeps only while it has text.
    static bool vanishesWhenEmpty(const TranscriptBlock &block);

    // Blocks for the next edits, made ahead on another thread: memory for a long meeting's turns, handed out anew,
    // costs the thread that first writes it far more than a keystroke's own work.
    // Whether the next edit would find no blocks held here alone to write into.
    bool wantsSpareBlocks() const;
    // Makes `blockCount` blocks on any thread, handed to `faultIn` as soon as they are reserved, before anything is
    // written into them.
    using FaultIn = std::function<void(void *memory, qsizetype bytes)>;
    static QList<TranscriptBlock> makeSpareBlocks(qsizetype blockCount, const FaultIn &faultIn);
    // Keeps blocks the next edits can use; what is left over comes back, for the caller to let go where freeing it
    // holds nothing up.
    QList<TranscriptBlock> keepSpareBlocks(QList<TranscriptBlock> blocks);

private:
    // Whether each block's written form stands in the body read, in order, past the blank space between them.
    bool formsStandInSource() const;
    // Makes the blocks this reading's alone, before an edit changes one of them.
    void keepBlocksApart();
    // The whole rewrite: the changed blocks written out and read again. True when they read back as given.
    bool rewrite(QList<TranscriptBlock> blocks);
    // The written form of the block at the position, as the body holds it after an edit.
    QString editedForm(qsizetype index) const;

    // The body read, or the last whole rewrite: the blocks' texts share its memory.
    QString m_source;
    QList<TranscriptBlock> m_blocks;
    // Whether each block's written form stands in the source, so that an edit changes one block's form alone.
    bool m_formsFound = false;
    // Whether an edit made the body the blocks written out, in place of the source.
    bool m_edited = false;
    // What the body ends with after the last edit.
    QString m_end;
    // A text that reads back as less than it is (a heading line that makes no block of its own) is written in full
    // this once, and the next edit rewrites the body whole.
    std::optional<std::pair<qsizetype, QString>> m_differentForm;
    qsizetype m_bodyRevision = 0;
    // The blocks before the last edits, and those made ahead, for the next edit to write the blocks into: the
    // shown turns and a save under way hold the blocks of the edit before for a while.
    KeptSpares<QList<TranscriptBlock>> m_spareBlocks{2};
};
