#pragma once

#include "workspace/ReviewMediaLocating.h"

// Asks the user nothing: it counts the times it was asked to relink the active review source.
class FakeReviewMediaLocator : public ReviewMediaLocating {
public:
    void locateReviewMedia() override { ++locates; }

    int locates = 0;
};
