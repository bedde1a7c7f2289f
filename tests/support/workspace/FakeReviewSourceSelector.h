#pragma once

#include "workspace/ReviewSourceSelecting.h"

#include <QString>

#include <optional>

// Keeps the review source it was told to select, and prepares no playback.
class FakeReviewSourceSelector : public ReviewSourceSelecting {
public:
    void setSelectedReviewSourceID(std::optional<QString> id) override { reviewSourceID = std::move(id); }
    void setSelectedSourceArtifactID(std::optional<QString>) override {}
    void prepareReviewPlayback() override {}

    std::optional<QString> reviewSourceID;
};
