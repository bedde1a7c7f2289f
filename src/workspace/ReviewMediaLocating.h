#pragma once

// Relinking the shown transcript's active review source, as a repair of a record whose media is missing asks for
// it: the user is asked where the file went, and the source is linked to the file chosen.
class ReviewMediaLocating {
public:
    virtual void locateReviewMedia() = 0;

protected:
    ~ReviewMediaLocating() = default;
};
