#pragma once

#include <QString>

class StatusAlertsController;

// Checks that the alert refuses the transcript at `path` as larger than `largestSize` and that the status line
// says it could not be loaded; returns the alert's text for the caller's own checks.
QString expectRefusedAsTooLarge(const StatusAlertsController &statusAlerts, qint64 largestSize, const QString &path);
