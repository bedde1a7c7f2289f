#pragma once

#include <QString>

#include <optional>

// Whether a turn can be split where the user put the cursor, and if not, the reason to show.
struct SplitTurnAvailability {
    // Absent when the split is available.
    std::optional<QString> unavailableReason;

    static SplitTurnAvailability available() { return {}; }
    static SplitTurnAvailability unavailable(QString reason) { return {std::move(reason)}; }
    bool isAvailable() const { return !unavailableReason.has_value(); }

    bool operator==(const SplitTurnAvailability &) const = default;
};
