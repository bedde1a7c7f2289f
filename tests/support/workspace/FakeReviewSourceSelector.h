#pragma once

#include "workspace/ReviewSourceSelecting.h"

#include <QString>

#include <optional>

// Keeps what the review was told to select, and counts the playbacks it was told to prepare.
class FakeReviewSourceSelector : public ReviewSourceSelecting {
public:
    void setSelectedReviewSourceID(std::optional<QString> id) override { reviewSourceID = std::move(id); }
    void setSelectedSourceArtifactID(std::optional<QString> id) override { sourceArtifactID = std::move(id); }
    void prepareReviewPlayback() override { ++preparedPlaybacks; }

    std::optional<QString> reviewSourceID;
    std::optional<QString> sourceArtifactID;
    int preparedPlaybacks = 0;
};
