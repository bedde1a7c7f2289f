#pragma once

#include "models/Error.h"
#include "models/TimedTranscriptSegment.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What one run of the whisper tool reported.
struct WhisperParsedTranscript {
    // In the order the tool wrote them; empty texts included.
    QList<TimedTranscriptSegment> segments;
    // The language code the tool reported, as written ("en").
    std::optional<QString> detectedLanguage;
    // "translate" or "transcribe".
    QString task;

    bool operator==(const WhisperParsedTranscript &) const = default;
};

// Reads the JSON file the whisper tool writes with "-oj". Any missing required key or wrong type fails the
// whole parse: there is no partial result.
struct WhisperJSONTranscriptParser {
    static Result<WhisperParsedTranscript> parse(const QByteArray &data);
};
