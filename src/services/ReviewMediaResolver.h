#pragma once

#include "models/MeetingRecording.h"
#include "models/ReviewMediaSource.h"

#include <QString>

#include <optional>

struct ReviewMediaResolution {
    // The source asked about, unchanged.
    ReviewMediaSource source;
    // The playable file found; none when nothing was found.
    std::optional<QString> url;

    bool operator==(const ReviewMediaResolution &) const = default;
};

// Finds a review media source's file again after the meeting folder was moved, renamed or rearranged.
struct ReviewMediaResolver {
    // The stored path, else the recording's folder joined with the relative path, else the recording's
    // first asset of the same kind whose file name matches ignoring letter case. Only asks whether paths
    // exist; never fails.
    ReviewMediaResolution resolve(const ReviewMediaSource &source,
                                  const std::optional<MeetingRecording> &recording) const;

    bool operator==(const ReviewMediaResolver &) const = default;
};
