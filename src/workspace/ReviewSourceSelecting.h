#pragma once

#include <QString>

#include <optional>

// What the review does for a transcript just opened: the media source that plays, selected and made ready, and
// the supporting file the Supporting Files inspector highlights.
class ReviewSourceSelecting {
public:
    virtual void setSelectedReviewSourceID(std::optional<QString> id) = 0;
    virtual void setSelectedSourceArtifactID(std::optional<QString> id) = 0;
    // Loads the selected source of the shown transcript into the player, or the first one when none is selected.
    virtual void prepareReviewPlayback() = 0;

protected:
    ~ReviewSourceSelecting() = default;
};
