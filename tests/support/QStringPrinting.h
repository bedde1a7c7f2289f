#pragma once

#include "models/TextSlice.h"

#include <QString>

#include <ostream>

// GoogleTest prints a QString as its text (in quotes) instead of a list of bytes; found through the
// argument's namespace, so also for optional texts and lists of texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const TextSlice &text, std::ostream *out)
{
    PrintTo(text.toString(), out);
}
