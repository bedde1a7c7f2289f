#pragma once

#include <QString>

#include <optional>

// Reporting an outcome on the window's status line and in its error alert, as every feature does; only a screen
// that shows either of them needs the controller that holds them.
class StatusReporting {
public:
    virtual void setStatusText(QString text) = 0;
    // The alert clears it when the user dismisses it.
    virtual void setErrorMessage(std::optional<QString> message) = 0;
    // Where a failure goes among those the alert shows already.
    enum class Placement { below, above };
    // A failure found by work that ends later than what reported one before it: the alert shows it beside the one
    // it still shows (below it, or above it for a failure that is to be read first), unless that already says it.
    virtual void addErrorMessage(const QString &message, Placement placement = Placement::below) = 0;
    // A failed command: the alert says why, then the status line says what failed.
    virtual void reportFailure(QString message, QString status) = 0;

protected:
    ~StatusReporting() = default;
};
