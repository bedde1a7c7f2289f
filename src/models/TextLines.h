#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// True for every character the system treats as a line end: LF, VT, FF, CR, NEL, LS and PS. Inline: it is
// asked of every character of every file read line by line.
inline bool isNewlineCharacter(QChar character)
{
    const char16_t code = character.unicode();
    return (code >= 0x000A && code <= 0x000D) || code == 0x0085 || code == 0x2028 || code == 0x2029;
}

// Splits at every newline character on its own, so "a\r\nb" gives "a", "", "b". Lines are not trimmed.
QStringList splitLines(const QString &text);

// True for the blanks: Unicode space separators (category Zs) and the tab; line breaks are not blanks.
bool isBlankCharacter(QChar character);

// The text without blanks at either end; line breaks stay.
QString trimmedOfBlanks(const QString &text);

// The text without line-break characters at either end; blanks there stay.
QString trimmedOfLineBreaks(const QString &text);

// The text trimmed of white space and line breaks at both ends, or none when nothing is left.
std::optional<QString> trimmedNonempty(const QString &text);
