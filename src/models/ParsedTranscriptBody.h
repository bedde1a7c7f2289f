#pragma once

#include "models/KeptSpares.h"
#include "models/TranscriptBlock.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A transcript body read into blocks, for the editor's keystrokes: each one replaces the text of one block,
// and reading and writing a two-hour body whole, twice, for every character typed would cost more than
// saving it. A body that is exactly what its blocks write out (every body an edit wrote is) knows where each
// block stands in it, so a change of one block's text rewrites and rereads that block alone. A body written
// otherwise, whose blocks' forms still stand in it among more blank space, is joined anew from those forms at
// its first edit, without reading it again.
//
// A turn whose text is typed away keeps its place among the blocks, though the body, which has no way of
// writing a turn without speaker or text, no longer holds it: the passage before the first heading, a timed
// or untimed turn without speaker. What is typed next goes back into it, and the turns after it keep their
// ids meanwhile. Reading a body anew lets such turns go.
class ParsedTranscriptBody {
public:
    ParsedTranscriptBody() = default;
    explicit ParsedTranscriptBody(QString body);

    const QString &body() const { return m_body; }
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

    // Memory for the next edits, made ahead on another thread: memory the size of a long meeting, handed out
    // anew, costs the thread that first writes it far more than a keystroke's own work. Either may be empty.
    struct SpareMemory {
        QString body;
        QList<TranscriptBlock> blocks;
    };
    // Which edits memory is wanted for: the next one alone, which is about to be made, or those that follow.
    enum class Ahead { nextEdit, comingEdits };
    // Whether those edits would find no body, or no blocks, held here alone to write into.
    bool wantsSpareBody(Ahead ahead) const;
    bool wantsSpareBlocks() const;
    // Makes memory on any thread: room for a body of `bodySize` characters and the keys that follow, and
    // `blockCount` blocks, none for 0. Each is handed to `faultIn` as soon as it is reserved, before anything is
    // written into it.
    using FaultIn = std::function<void(void *memory, qsizetype bytes)>;
    static SpareMemory makeSpareMemory(qsizetype bodySize, qsizetype blockCount, const FaultIn &faultIn);
    // Keeps what the next edits can use; what is left over comes back, for the caller to let go where freeing it
    // holds nothing up.
    SpareMemory keepSpareMemory(SpareMemory memory);

private:
    // Where a block's written form stands in the body.
    struct BlockPlace {
        qsizetype start = 0;
        qsizetype size = 0;
    };

    // Finds each block's written form in the body, in order, past the blank space between them.
    void locateBlocks();
    // Writes out every block from the body's places, with one block's form replaced: the first edit of a body
    // written otherwise than its blocks write it.
    QString writtenOut(qsizetype index, const QString &written, const QString &bodyEnd);
    // Where the last block's form ends; what follows is what the end of a body needs.
    qsizetype formsEnd() const;
    // Makes the blocks this reading's alone, before an edit changes one of them.
    void keepBlocksApart();
    // An empty string with room for a body of `size` characters: a spare body's memory when one nothing else
    // holds has the room.
    QString spareBody(qsizetype size);
    // The whole rewrite: the changed blocks written out and read again. True when they read back as given.
    bool rewrite(QList<TranscriptBlock> blocks);

    QString m_body;
    QList<TranscriptBlock> m_blocks;
    // Where each block's written form stands in the body; none when one of them is not found there.
    std::optional<QList<BlockPlace>> m_places;
    // Whether the body is exactly what its blocks write: their forms joined by a blank line, and the end.
    bool m_isWrittenForm = false;
    // Whether the blocks' texts share the body's memory, as they do when they were read from it: such a body
    // is held for as long as the blocks are, and its memory never comes free for an edit.
    bool m_blocksReadFromBody = false;
    // The bodies before the last edits, and those made ahead, for the next edit to write its body into. Three: a
    // save under way holds one for a while, and the views hold the one they last showed until they show the next.
    KeptSpares<QString> m_spareBodies{3};
    // The blocks before the last edits, and those made ahead, for the next edit to write the blocks into: the
    // shown turns hold the blocks of the edit before until they are shown anew.
    KeptSpares<QList<TranscriptBlock>> m_spareBlocks{2};
};
