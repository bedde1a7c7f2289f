#pragma once

#include "models/TranscriptBlock.h"

#include <QList>
#include <QString>

// Reads a body's blocks a stretch of the body at a time, so that the blocks of a long body (a promoted caption
// file of many megabytes) never stand in memory all at once. Together the stretches give exactly the blocks,
// ids included, that `TranscriptBlockParser::parse` gives for the whole body.
class TranscriptBlockStream {
public:
    // Each stretch but the last holds at least `stretchLength` characters of the body.
    explicit TranscriptBlockStream(QString body, qsizetype stretchLength = 1 << 18);

    // The blocks of the next stretch, in body order; empty once the body has been read.
    QList<TranscriptBlock> next();

private:
    // Where the stretch that starts at `start` ends: at the start of a heading line at least `stretchLength`
    // characters on, where reading the stretch on its own changes no line, or at the end of the body.
    qsizetype stretchEnd(qsizetype start) const;

    QString m_body;
    qsizetype m_stretchLength;
    qsizetype m_position = 0;
    qsizetype m_blocksRead = 0;
};
