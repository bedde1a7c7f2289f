/*
 * Adds a person to the store and brings the view model's people up to date.
 */
#include "views/people/PeopleCatalogActions.h"

#include "services/PersonStore.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/StatusAlertsController.h"

#include <QDateTime>

std::optional<Person> createPersonAndReload(RecordingWorkspaceViewModel &viewModel, const QString &name,
                                            const std::optional<QString> &organization)
{
    const Result<Person> created =
        viewModel.store().personStore()->create(name, organization, QDateTime::currentDateTimeUtc());
    // A refusal leaves before the reload, so the view model's people stay as they were and the
    // caller gets no person to link.
    if (!created) {
        viewModel.statusAlerts().setErrorMessage(created.error().message);
        return std::nullopt;
    }
    viewModel.refreshPeople();
    return *created;
}
