#pragma once

#include "models/Error.h"
#include "models/RecordingSource.h"

#include <optional>

// What a change of a remembered folder's record left: the source as it stands afterwards (none when there is no
// such source), and whether the settings file holds it.
struct RecordingSourceChange {
    std::optional<RecordingSource> source;
    VoidResult saved;
};
