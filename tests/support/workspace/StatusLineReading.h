#pragma once

#include <QString>

#include <optional>

class RecordingWorkspaceViewModel;

// The status line and the error alert as a test reads them, compiled once here: a change to the status
// controller's header then rebuilds this library, not every test that looks at the status line.
const QString &statusText(const RecordingWorkspaceViewModel &viewModel);
const std::optional<QString> &errorMessage(const RecordingWorkspaceViewModel &viewModel);
void setErrorMessage(RecordingWorkspaceViewModel &viewModel, std::optional<QString> message);
