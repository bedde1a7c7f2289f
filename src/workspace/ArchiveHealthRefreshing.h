#pragma once

#include <QString>

// The archive health's inspection, as the way back to the health screen asks for it.
class ArchiveHealthRefreshing {
public:
    // "No saved transcript records found", "3 archive items inspected".
    virtual QString statusText() const = 0;
    virtual void refreshInBackground() = 0;

protected:
    ~ArchiveHealthRefreshing() = default;
};
