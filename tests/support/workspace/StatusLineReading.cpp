#include "StatusLineReading.h"

#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/StatusAlertsController.h"

const QString &statusText(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.statusAlerts().statusText();
}

const std::optional<QString> &errorMessage(const RecordingWorkspaceViewModel &viewModel)
{
    return viewModel.statusAlerts().errorMessage();
}

void setErrorMessage(RecordingWorkspaceViewModel &viewModel, std::optional<QString> message)
{
    viewModel.statusAlerts().setErrorMessage(std::move(message));
}
