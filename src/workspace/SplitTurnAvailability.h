#pragma once

#include <QString>

#include <optional>

// A selection in a turn's text, in UTF-16 code units as the text widgets count them. A location below 0
// stands for a selection that names no place.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    bool operator==(const TextRange &) const = default;
};

// Whether a turn can be split where the user put the cursor, and if not, the reason to show.
struct SplitTurnAvailability {
    // Absent when the split is available.
    std::optional<QString> unavailableReason;

    static SplitTurnAvailability available() { return {}; }
    static SplitTurnAvailability unavailable(QString reason) { return {std::move(reason)}; }
    bool isAvailable() const { return !unavailableReason.has_value(); }

    bool operator==(const SplitTurnAvailability &) const = default;
};
