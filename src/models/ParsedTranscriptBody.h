#pragma once

#include "models/TranscriptBlock.h"

#include <QList>
#include <QString>

#include <optional>

// A transcript body read into blocks, for the editor's keystrokes: each one replaces the text of one block,
// and reading and writing a two-hour body whole, twice, for every character typed would cost more than
// saving it. A body that is exactly what its blocks write out (every body an edit wrote is) knows where each
// block stands in it, so a change of one block's text rewrites and rereads that block alone.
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

private:
    // Finds where each block's written form starts, when the body is exactly what the blocks write.
    void locateBlocks();
    // Where each block's written form ends: at the next block's start less the blank line between them.
    qsizetype blockEnd(qsizetype index) const;
    // Makes the blocks this reading's alone, before an edit changes one of them.
    void keepBlocksApart();
    // An empty string to write the next body into: a spare body's memory when nothing else holds it.
    QString takeSpareBody();
    // The whole rewrite: the changed blocks written out and read again. True when they read back as given.
    bool rewrite(QList<TranscriptBlock> blocks);

    QString m_body;
    QList<TranscriptBlock> m_blocks;
    // Where each block's written form starts in the body; none when the body is not what its blocks write.
    std::optional<QList<qsizetype>> m_blockStarts;
    // Where the last block's form ends; what follows is what the end of a body needs.
    qsizetype m_formsEnd = 0;
    // The bodies before the last edits, the latest last. Once nothing else holds one, an edit writes into its
    // memory: memory the size of a long meeting, handed out anew, costs far more to touch than the keystroke's
    // own work. Two, as a save under way holds one of them for a while.
    QList<QString> m_spareBodies;
    // The blocks before the last edit, for the next edit to write the blocks into when nothing else holds them.
    QList<TranscriptBlock> m_spareBlocks;
};
