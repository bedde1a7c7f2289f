#pragma once

#include <QtGlobal>

// A selection in a turn's text, in UTF-16 code units as the text widgets count them. A location below 0
// stands for a selection that names no place.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    bool operator==(const TextRange &) const = default;
};
