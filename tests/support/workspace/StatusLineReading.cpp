#include "StatusLineReading.h"

#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/StatusAlertsController.h"

#include <QLocale>

#include <gtest/gtest.h>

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

QString expectRefusedAsTooLarge(const RecordingWorkspaceViewModel &viewModel, qint64 largestSize, const QString &path)
{
    EXPECT_EQ(statusText(viewModel), QStringLiteral("Saved transcript could not be loaded"));
    const std::optional<QString> &refusal = errorMessage(viewModel);
    if (!refusal) {
        ADD_FAILURE() << "no alert";
        return {};
    }
    EXPECT_TRUE(refusal->contains(QStringLiteral("more than the %1 Quorvane can open for editing")
                                      .arg(QLocale::system().formattedDataSize(largestSize))))
        << refusal->toStdString();
    EXPECT_TRUE(refusal->contains(path)) << refusal->toStdString();
    return *refusal;
}
