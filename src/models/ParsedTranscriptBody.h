#pragma once

#include "TranscriptBlock.h"

#include <QList>
#include <QString>

#include <optional>

// A transcript body read into blocks, for the editor's keystrokes: each one replaces the text of one block,
// and reading and writing a two-hour body whole, twice, for every character typed would cost more than
// saving it. A body that is exactly what its blocks write out (every body an edit wrote is) knows where each
// block stands in it, so a change of one block's text rewrites and rereads that block alone.
class ParsedTranscriptBody {
public:
    ParsedTranscriptBody() = default;
    explicit ParsedTranscriptBody(QString body);

    const QString &body() const { return m_body; }
    const QList<TranscriptBlock> &blocks() const { return m_blocks; }

    // Becomes the body that writing out the blocks with one block's text replaced gives, read into blocks:
    // exactly `ParsedTranscriptBody(TranscriptBlockParser::serialize(changedBlocks))`. False, and nothing
    // changes, when no block has the id.
    bool setBlockText(qsizetype blockID, const QString &text);

private:
    // Where each block's written form ends: at the next block's start less the blank line between them.
    qsizetype blockEnd(qsizetype index) const;

    QString m_body;
    QList<TranscriptBlock> m_blocks;
    // Where each block's written form starts in the body; none when the body is not what its blocks write.
    std::optional<QList<qsizetype>> m_blockStarts;
};
