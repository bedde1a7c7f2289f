#pragma once

#include <QString>

// What a transcription run hands its progress callback: the status text to show.
struct TranscriptionProgress {
    QString message;

    bool operator==(const TranscriptionProgress &) const = default;
};
