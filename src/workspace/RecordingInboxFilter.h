#pragma once

#include "models/StoredName.h"

#include <array>
#include <utility>

// Which recordings the recording list shows, by their status; its name and identifier are the case name.
enum class RecordingInboxFilter { all, newAndPending, saved, needsAttention };

template <>
struct StoredNames<RecordingInboxFilter> {
    static constexpr std::array table{
        std::pair{RecordingInboxFilter::all, "all"},
        std::pair{RecordingInboxFilter::newAndPending, "newAndPending"},
        std::pair{RecordingInboxFilter::saved, "saved"},
        std::pair{RecordingInboxFilter::needsAttention, "needsAttention"},
    };
};
