#pragma once

#include "models/TranscriptBlock.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A transcript body as its blocks write it out, joined by a blank line and followed by what the end of a body needs.
// Taking one copies no text (the blocks are shared with the turns they were taken from), and it is written out a
// stretch at a time on any thread: a meeting of many hours typed into is saved without its body ever made whole,
// which would hold it once more beside the turns at every key.
class WrittenTranscriptBody {
public:
    WrittenTranscriptBody() = default;
    // A body held whole, as it was read.
    explicit WrittenTranscriptBody(QString whole);
    // The blocks written out; the one at `differentForm`'s position, when given, as that form instead of its own.
    WrittenTranscriptBody(QList<TranscriptBlock> blocks, QString end,
                          std::optional<std::pair<qsizetype, QString>> differentForm = std::nullopt);

    // The whole body, made at each call.
    QString whole() const;
    // The body a stretch at a time, each a few thousand characters or one longer turn: a new reading at each call,
    // none once all are given.
    std::function<std::optional<QString>()> pieces() const;

private:
    // The written form of the block at the position.
    QString form(qsizetype position) const;

    std::optional<QString> m_whole;
    QList<TranscriptBlock> m_blocks;
    QString m_end;
    std::optional<std::pair<qsizetype, QString>> m_differentForm;
};
