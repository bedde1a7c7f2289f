#include "models/WrittenTranscriptBody.h"

#include <utility>

namespace {

// What stands between two blocks in a written body.
const QString blockSeparator = QStringLiteral("\n\n");

// Blocks are gathered into stretches about this long: a piece for each of tens of thousands of short turns would
// cost each writer more than the text itself.
constexpr qsizetype pieceSize = 64 * 1024;

} // namespace

WrittenTranscriptBody::WrittenTranscriptBody(QString whole)
    : m_whole(std::move(whole))
{
}

WrittenTranscriptBody::WrittenTranscriptBody(QList<TranscriptBlock> blocks, QString end,
                                             std::optional<std::pair<qsizetype, QString>> differentForm)
    : m_blocks(std::move(blocks))
    , m_end(std::move(end))
    , m_differentForm(std::move(differentForm))
{
}

QString WrittenTranscriptBody::form(qsizetype position) const
{
    if (m_differentForm && m_differentForm->first == position)
        return m_differentForm->second;
    return TranscriptBlockParser::serializeBlock(m_blocks.at(position));
}

QString WrittenTranscriptBody::whole() const
{
    if (m_whole)
        return *m_whole;
    QString body;
    const auto next = pieces();
    for (std::optional<QString> piece = next(); piece; piece = next())
        body.append(*piece);
    return body;
}

std::function<std::optional<QString>()> WrittenTranscriptBody::pieces() const
{
    if (m_whole) {
        return [whole = *m_whole, given = false]() mutable -> std::optional<QString> {
            if (std::exchange(given, true))
                return std::nullopt;
            return whole;
        };
    }
    return [body = *this, next = qsizetype(0), ended = false]() mutable -> std::optional<QString> {
        if (ended)
            return std::nullopt;
        QString piece;
        while (next < body.m_blocks.size() && piece.size() < pieceSize) {
            if (next > 0)
                piece.append(blockSeparator);
            piece.append(body.form(next++));
        }
        if (next == body.m_blocks.size()) {
            piece.append(body.m_end);
            ended = true;
        }
        return piece;
    };
}
