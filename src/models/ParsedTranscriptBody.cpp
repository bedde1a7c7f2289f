#include "ParsedTranscriptBody.h"

#include <algorithm>

namespace {

// What stands between two blocks in a written body.
const QString blockSeparator = QStringLiteral("\n\n");

} // namespace

ParsedTranscriptBody::ParsedTranscriptBody(QString body)
    : m_body(std::move(body))
    , m_blocks(TranscriptBlockParser::parse(m_body))
{
    // A body is written as its blocks, each on its own, joined by a blank line.
    QList<qsizetype> starts;
    QString written;
    written.reserve(m_body.size());
    for (const TranscriptBlock &block : std::as_const(m_blocks)) {
        if (!starts.isEmpty())
            written += blockSeparator;
        starts.append(written.size());
        written += TranscriptBlockParser::serialize({block});
    }
    if (written == m_body)
        m_blockStarts = std::move(starts);
}

qsizetype ParsedTranscriptBody::blockEnd(qsizetype index) const
{
    return index + 1 < m_blockStarts->size() ? m_blockStarts->at(index + 1) - blockSeparator.size() : m_body.size();
}

bool ParsedTranscriptBody::setBlockText(qsizetype blockID, const QString &text)
{
    const auto found = std::ranges::find(m_blocks, blockID, &TranscriptBlock::id);
    if (found == m_blocks.end())
        return false;
    const qsizetype index = found - m_blocks.begin();
    TranscriptBlock changed = *found;
    changed.text = text;
    if (!m_blockStarts) {
        QList<TranscriptBlock> blocks = m_blocks;
        blocks[index] = changed;
        *this = ParsedTranscriptBody(TranscriptBlockParser::serialize(blocks));
        return true;
    }

    const QString written = TranscriptBlockParser::serialize({changed});
    const qsizetype start = m_blockStarts->at(index);
    const qsizetype end = blockEnd(index);
    // One new text: the shown transcript still holds the old one.
    QString body;
    body.reserve(m_body.size() - (end - start) + written.size());
    body.append(QStringView(m_body).first(start)).append(written).append(QStringView(m_body).sliced(end));

    // Lines are read one by one, so the block's lines read alone as they read within the body. Unless the new
    // text holds a heading of its own or empties a turn away, the other blocks stay as they are.
    const QList<TranscriptBlock> reread = TranscriptBlockParser::parse(written);
    if (reread.size() != 1 || reread.first().headingStyle != changed.headingStyle
        || reread.first().speaker != changed.speaker) {
        *this = ParsedTranscriptBody(std::move(body));
        return true;
    }
    m_body = std::move(body);
    m_blocks[index].text = reread.first().text;
    const qsizetype shift = written.size() - (end - start);
    for (qsizetype later = index + 1; later < m_blockStarts->size(); ++later)
        (*m_blockStarts)[later] += shift;
    return true;
}
