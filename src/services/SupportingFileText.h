#pragma once

#include "models/TextLines.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// The text of a supporting file, read a piece at a time from its UTF-8 bytes: a long file then stands in memory as
// its bytes and one piece of its text, never as the whole text beside what is read from it.

// Whether the bytes are UTF-8 to the byte and hold no NUL: no text file holds one, while UTF-16 without a
// byte-order mark is full of them and would otherwise pass for UTF-8 with a NUL after every letter.
bool isUtf8Text(const QByteArray &bytes);

// The text decoded a piece at a time. Each piece but the last ends with a line feed, so that no piece splits a
// character, a line, or a carriage return from its line feed.
class TextPieces {
public:
    // Bytes known to be UTF-8 text; a byte-order mark at their start is left out.
    explicit TextPieces(QByteArray utf8);
    // A text that is already whole, given as one piece.
    explicit TextPieces(QString text);

    // The next piece; none once the text is read.
    std::optional<QString> next();

private:
    QByteArray m_bytes;
    qsizetype m_position = 0;
    std::optional<QString> m_whole;
};

// A line that holds anything, trimmed of white space, and how many characters of white space went before it.
struct TextLine {
    QString text;
    qsizetype indentation = 0;
};

// The lines of a text that hold anything, one at a time, across its pieces.
class NonEmptyLines {
public:
    explicit NonEmptyLines(TextPieces pieces);

    std::optional<TextLine> next();

private:
    TextPieces m_pieces;
    QString m_piece;
    qsizetype m_position = 0;
};

// Hands `read` each line of a piece, as a view, split at every line break character. The empty remainder after a
// piece's last line break is no line of its own: the next piece starts the next line.
template <typename Read>
void forEachLine(QStringView piece, Read read)
{
    qsizetype lineStart = 0;
    for (qsizetype index = 0; index < piece.size(); ++index) {
        if (isNewlineCharacter(piece.at(index))) {
            read(piece.sliced(lineStart, index - lineStart));
            lineStart = index + 1;
        }
    }
    if (lineStart < piece.size())
        read(piece.sliced(lineStart));
}
