#pragma once

#include <QString>

#include <optional>

// The playing time of an audio or video file in seconds, read synchronously from its container. None when
// the file cannot be read as media, is empty, or reports no positive, finite duration, or one longer than its
// bytes can hold.
std::optional<double> mediaDurationSeconds(const QString &path);
