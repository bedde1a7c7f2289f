#pragma once

#include "workspace/ArchiveHealthRefreshing.h"

// An inspection that inspects nothing: it counts the refreshes asked for and says what the test sets.
class FakeArchiveHealthRefresher : public ArchiveHealthRefreshing {
public:
    QString statusText() const override { return status; }
    void refreshInBackground() override { ++refreshes; }
    void refreshQuietlyInBackground() override { ++quietRefreshes; }

    QString status;
    int refreshes = 0;
    int quietRefreshes = 0;
};
