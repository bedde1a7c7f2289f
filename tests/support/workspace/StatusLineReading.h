#pragma once

#include <QString>

#include <optional>

class RecordingWorkspaceViewModel;

// The status line and the error alert as a test reads them, compiled once here: a change to the status
// controller's header then rebuilds this library, not every test that looks at the status line.
const QString &statusText(const RecordingWorkspaceViewModel &viewModel);
const std::optional<QString> &errorMessage(const RecordingWorkspaceViewModel &viewModel);
void setErrorMessage(RecordingWorkspaceViewModel &viewModel, std::optional<QString> message);
// Checks that the alert refuses the transcript at `path` as larger than `largestSize` and that the status line
// says it could not be loaded; returns the alert's text for the caller's own checks.
QString expectRefusedAsTooLarge(const RecordingWorkspaceViewModel &viewModel, qint64 largestSize, const QString &path);
