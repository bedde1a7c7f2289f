#include "services/SupportingFileText.h"

#include <QStringDecoder>

namespace {

// About a megabyte of bytes a piece: big enough that reading a piece costs little beside its lines, small beside
// a long file.
constexpr qsizetype pieceBytes = 1 << 20;

// Where the piece that starts at `from` ends: after the first line feed a piece's length on, or at the end.
qsizetype pieceEnd(const QByteArray &bytes, qsizetype from)
{
    if (bytes.size() - from <= pieceBytes)
        return bytes.size();
    const qsizetype lineFeed = bytes.indexOf('\n', from + pieceBytes - 1);
    return lineFeed < 0 ? bytes.size() : lineFeed + 1;
}

// A piece of whole characters decoded on its own. A byte-order mark is kept as a character: the plain decoder
// would drop one that opens a piece.
QStringDecoder pieceDecoder()
{
    return QStringDecoder(QStringConverter::Utf8,
                          QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
}

} // namespace

bool isUtf8Text(const QByteArray &bytes)
{
    if (bytes.contains('\0'))
        return false;
    // The decoder counts every invalid sequence, a cut one at the end included. A piece ends after a line feed,
    // so no character of valid text is split between two.
    for (qsizetype position = 0; position < bytes.size();) {
        const qsizetype end = pieceEnd(bytes, position);
        QStringDecoder decoder = pieceDecoder();
        const QString piece = decoder.decode(QByteArrayView(bytes).sliced(position, end - position));
        if (decoder.hasError())
            return false;
        position = end;
    }
    return true;
}

TextPieces::TextPieces(QByteArray utf8)
    : m_bytes(std::move(utf8))
    , m_position(m_bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0)
{
}

TextPieces::TextPieces(QString text)
    : m_whole(std::move(text))
{
}

std::optional<QString> TextPieces::next()
{
    if (m_whole)
        return std::exchange(m_whole, std::nullopt);
    if (m_position >= m_bytes.size())
        return std::nullopt;
    const qsizetype end = pieceEnd(m_bytes, m_position);
    QStringDecoder decoder = pieceDecoder();
    QString piece = decoder.decode(QByteArrayView(m_bytes).sliced(m_position, end - m_position));
    m_position = end;
    return piece;
}

NonEmptyLines::NonEmptyLines(TextPieces pieces)
    : m_pieces(std::move(pieces))
{
}

std::optional<TextLine> NonEmptyLines::next()
{
    for (;;) {
        while (m_position < m_piece.size()) {
            qsizetype end = m_position;
            while (end < m_piece.size() && !isNewlineCharacter(m_piece.at(end)))
                ++end;
            const QStringView line = QStringView(m_piece).sliced(m_position, end - m_position);
            m_position = end + 1;
            const QStringView trimmed = line.trimmed();
            if (!trimmed.isEmpty())
                return TextLine{trimmed.toString(), trimmed.data() - line.data()};
        }
        std::optional<QString> piece = m_pieces.next();
        if (!piece)
            return std::nullopt;
        m_piece = std::move(*piece);
        m_position = 0;
    }
}
