/*
 * Splits text into lines and trims its ends, with trimmedWhere() doing the work for blanks and
 * line breaks according to the predicate it is given.
 */
#include "models/TextLines.h"

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (isNewlineCharacter(text.at(index))) {
            lines.append(text.mid(start, index - start));
            start = index + 1;
        }
    }
    // Whatever follows the last break is a line too, even when empty: "a\n" gives "a" and "", and
    // empty text gives one empty line.
    lines.append(text.mid(start));
    return lines;
}

bool isBlankCharacter(QChar character)
{
    return character == QLatin1Char('\t') || character.category() == QChar::Separator_Space;
}

namespace {

template <typename Predicate>
QString trimmedWhere(const QString &text, Predicate trims)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && trims(text.at(start)))
        ++start;
    // Stops at start, so text made up only of trimmed characters yields an empty string.
    while (end > start && trims(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString trimmedOfBlanks(const QString &text)
{
    return trimmedWhere(text, isBlankCharacter);
}

QString trimmedOfLineBreaks(const QString &text)
{
    return trimmedWhere(text, isNewlineCharacter);
}

std::optional<QString> trimmedNonempty(const QString &text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}
