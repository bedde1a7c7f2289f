#pragma once

#include <optional>

// The playing time of a local media file in seconds, named by its native path, read from its container. None
// when the file cannot be read as media, is empty, or reports no positive, finite duration, or one longer than
// its bytes can hold.
std::optional<double> containerDurationSeconds(const char *nativePath);
