#pragma once

#include "models/MeetingRecording.h"
#include "models/RecordingIndex.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One line of a card's details: a symbol and its text.
struct RecordingChoiceDetail {
    QString symbol;
    QString text;
    // Drawn in the warning colour: something the user has to look at.
    bool isWarning = false;

    bool operator==(const RecordingChoiceDetail &) const = default;
};

// One card of the recording inbox: what it tells of its recording, taken from the view model when the list is
// refreshed, so that painting never reads a file. Its lines are put into words only when the card is measured
// or painted, as a long inbox refreshes every card but shows a few at a time. Made by its parts' names, a card may
// leave out any part but its recording.
struct RecordingChoiceRow {
    MeetingRecording recording;
    bool isLatest = false;
    bool isIncludedSample = false;
    std::optional<QString> savedTranscriptURL{};
    // The saved transcript file is there but does not read as a transcript.
    bool isSavedTranscriptUnreadable = false;
    RecordingStatus status = RecordingStatus::new_;
    std::optional<QString> statusDetail{};
    // When a watched folder first reported the recording, and which folder that was.
    std::optional<QDateTime> discoveredAt{};
    std::optional<QString> sourceRootPath{};

    bool operator==(const RecordingChoiceRow &) const = default;

    // The card as `shown` gives it, each part by its name, with when and which watched folder first reported the
    // recording, as its index entry (if any) says. The saved transcript is told unreadable only when there is one.
    static RecordingChoiceRow make(RecordingChoiceRow shown, const RecordingIndexEntry *indexEntry);

    QString location() const;
    QList<RecordingChoiceDetail> details() const;
    QString iconSymbol() const { return isIncludedSample ? QStringLiteral("sparkles") : QStringLiteral("waveform"); }
    // Everything the card says, one part a line, for assistive technology.
    QString accessibleText() const;
};
