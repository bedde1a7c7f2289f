#pragma once

#include "models/TranscriptBlock.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Reads a body's blocks a stretch of the body at a time, so that the blocks of a long body (a promoted caption
// file of many megabytes) never stand in memory all at once. Together the stretches give exactly the blocks,
// ids included, that `TranscriptBlockParser::parse` gives for the whole body.
class TranscriptBlockStream {
public:
    // Each stretch but the last holds at least `stretchLength` characters of the body.
    explicit TranscriptBlockStream(QString body, qsizetype stretchLength = 1 << 18);
    // The body given a piece at a time by `nextPiece`, none once it is all given; each piece but the last ends with
    // a line break. Only the stretch being read and the pieces it reaches into stand in memory, never the whole body.
    explicit TranscriptBlockStream(std::function<std::optional<QString>()> nextPiece, qsizetype stretchLength = 1 << 18);

    // The blocks of the next stretch, in body order; empty once the body has been read.
    QList<TranscriptBlock> next();

private:
    // Where the stretch that starts at `start` ends: at the start of a heading line at least `stretchLength`
    // characters on, where reading the stretch on its own changes no line, or at the end of the body.
    qsizetype stretchEnd(qsizetype start);
    // Whether anything but white space follows the line that starts at `line`.
    bool contentFollows(qsizetype line);
    // Adds the next piece to what is held of the body; false once the body is all given.
    bool takePiece();

    std::function<std::optional<QString>()> m_nextPiece;
    // The body from the stretch being read on, as far as its pieces are taken.
    QString m_body;
    qsizetype m_stretchLength;
    qsizetype m_position = 0;
    qsizetype m_blocksRead = 0;
};
