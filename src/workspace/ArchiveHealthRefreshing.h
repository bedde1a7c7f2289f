#pragma once

#include <QString>

// The archive health's inspection, as the way back to the health screen and a relinking of review media ask for it.
class ArchiveHealthRefreshing {
public:
    // "No saved transcript records found", "3 archive items inspected".
    virtual QString statusText() const = 0;
    virtual void refreshInBackground() = 0;
    // The same after a change made outside the health screen (media relinked): the status line keeps what that
    // change said.
    virtual void refreshQuietlyInBackground() = 0;

protected:
    ~ArchiveHealthRefreshing() = default;
};
