#pragma once

#include "MeetingRecording.h"
#include "RecordingIndex.h"

#include <QList>
#include <QString>

#include <optional>

// One line of a card's details: a symbol and its text.
struct RecordingChoiceDetail {
    QString symbol;
    QString text;

    bool operator==(const RecordingChoiceDetail &) const = default;
};

// One card of the recording inbox with every text it shows, worked out once when the list is refreshed:
// painting reads only these values, never a file.
struct RecordingChoiceRow {
    MeetingRecording recording;
    bool isLatest = false;
    bool isIncludedSample = false;
    std::optional<QString> savedTranscriptURL;
    QString location;
    QList<RecordingChoiceDetail> details;

    bool operator==(const RecordingChoiceRow &) const = default;

    static RecordingChoiceRow make(const MeetingRecording &recording, bool isLatest, bool isIncludedSample,
                                   const std::optional<QString> &savedTranscriptURL, RecordingStatus status,
                                   const std::optional<QString> &statusDetail,
                                   const std::optional<RecordingIndexEntry> &indexEntry);

    QString iconSymbol() const { return isIncludedSample ? QStringLiteral("sparkles") : QStringLiteral("waveform"); }
    // Everything the card says, one part a line, for assistive technology.
    QString accessibleText() const;
};
