#pragma once

#include <QtGlobal>

// Where a value lies in a JSON text: the offset of its first byte and of the byte after it.
struct JsonSpan {
    qint64 begin = 0;
    qint64 end = 0;

    qint64 size() const { return end - begin; }

    bool operator==(const JsonSpan &) const = default;
};
