#pragma once

#include <QtGlobal>

// Held in memory as its text, its turns and the editor's rows, a transcript takes several times its file; a file
// larger than this is a meeting of many days, and opening it is refused with a message rather than read.
constexpr qint64 largestOpenedTranscriptFileSize = qint64(64) * 1024 * 1024;
