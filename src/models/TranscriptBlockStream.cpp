#include "models/TranscriptBlockStream.h"

#include "models/TextLines.h"

namespace {

qsizetype lineEnd(const QString &text, qsizetype from)
{
    while (from < text.size() && !isNewlineCharacter(text.at(from)))
        ++from;
    return from;
}

// Reading a stretch on its own trims white space off its end. The last line with anything on it must read
// the same without that white space: "[00:05] " is text, while "[00:05]" would open a turn; " ## " is the text
// "## " (its blank protects it), while " ##" keeps its blank. Like the whole body, the stretch loses the white
// space before that line when nothing comes before it.
bool endsTheSameTrimmed(const QString &body, qsizetype end)
{
    qsizetype contentEnd = end;
    while (contentEnd > 0 && body.at(contentEnd - 1).isSpace())
        --contentEnd;
    qsizetype lineStart = contentEnd;
    while (lineStart > 0 && !isNewlineCharacter(body.at(lineStart - 1)))
        --lineStart;
    qsizetype before = lineStart;
    while (before > 0 && body.at(before - 1).isSpace())
        --before;
    if (before == 0) {
        while (lineStart < contentEnd && body.at(lineStart).isSpace())
            ++lineStart;
    }
    const QString written = body.sliced(lineStart, lineEnd(body, contentEnd) - lineStart);
    const QString read = body.sliced(lineStart, contentEnd - lineStart);
    return TranscriptBlockParser::isHeadingLine(written) == TranscriptBlockParser::isHeadingLine(read)
        && TranscriptBlockParser::isProtectedTextLine(written) == TranscriptBlockParser::isProtectedTextLine(read);
}

} // namespace

TranscriptBlockStream::TranscriptBlockStream(QString body, qsizetype stretchLength)
    : m_body(std::move(body))
    , m_stretchLength(std::max<qsizetype>(stretchLength, 1))
{
}

TranscriptBlockStream::TranscriptBlockStream(std::function<std::optional<QString>()> nextPiece, qsizetype stretchLength)
    : m_nextPiece(std::move(nextPiece))
    , m_stretchLength(std::max<qsizetype>(stretchLength, 1))
{
}

bool TranscriptBlockStream::takePiece()
{
    if (!m_nextPiece)
        return false;
    std::optional<QString> piece = m_nextPiece();
    if (!piece) {
        m_nextPiece = nullptr;
        return false;
    }
    m_body += *piece;
    return true;
}

// Reading the whole body trims white space off its end, which can change its last line ("## " is a heading,
// "##" text): a stretch may not start at that line.
bool TranscriptBlockStream::contentFollows(qsizetype line)
{
    for (qsizetype index = lineEnd(m_body, line);; ++index) {
        while (index >= m_body.size()) {
            if (!takePiece())
                return false;
        }
        if (!m_body.at(index).isSpace())
            return true;
    }
}

qsizetype TranscriptBlockStream::stretchEnd(qsizetype start)
{
    // Pieces end with a line break, so once the body reaches past the stretch's length, the line there is whole.
    while (m_body.size() <= start + m_stretchLength && takePiece()) {
    }
    // A stretch ends where the next begins: at a heading line, so that no block runs on from one stretch into
    // the next, and the next stretch has no text before its first heading.
    for (qsizetype line = lineEnd(m_body, std::min(start + m_stretchLength, m_body.size())) + 1;;
         line = lineEnd(m_body, line) + 1) {
        while (line >= m_body.size()) {
            if (!takePiece())
                return m_body.size();
        }
        const QString text = m_body.sliced(line, lineEnd(m_body, line) - line);
        if (TranscriptBlockParser::isHeadingLine(text) && endsTheSameTrimmed(m_body, line) && contentFollows(line))
            return line;
    }
}

QList<TranscriptBlock> TranscriptBlockStream::next()
{
    while (m_position < m_body.size() || takePiece()) {
        const qsizetype end = stretchEnd(m_position);
        QList<TranscriptBlock> blocks = TranscriptBlockParser::parse(m_body.sliced(m_position, end - m_position));
        m_position = end;
        // A body given in pieces lets go of what is read: the stretch's blocks hold a copy of their own.
        if (m_nextPiece) {
            m_body.remove(0, m_position);
            m_position = 0;
        }
        for (TranscriptBlock &block : blocks)
            block.id += m_blocksRead;
        m_blocksRead += blocks.size();
        if (!blocks.isEmpty())
            return blocks;
    }
    return {};
}
