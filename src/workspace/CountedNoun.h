#pragma once

#include <QString>

// "1 archive item", "0 archive items", "3 archive items": the count in decimal, a blank, the noun, and an
// "s" unless the count is exactly 1.
inline QString countedNoun(qsizetype count, const QString &noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}
