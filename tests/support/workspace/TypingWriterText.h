#pragma once

#include <QString>

// What typing_writer types, blanks and all: enough for several seconds of keys.
inline QString typingWriterText()
{
    return QStringLiteral(" one two  three, four five.").repeated(100);
}
