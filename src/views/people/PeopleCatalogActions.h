#pragma once

#include "models/Person.h"

#include <QString>

#include <optional>

class RecordingWorkspaceViewModel;

// Creates a person in the people store the view model holds and reloads the view model's people, so that
// linking the new person right after finds it listed. A refusal of the store goes to the error alert; none is
// returned then.
std::optional<Person> createPersonAndReload(RecordingWorkspaceViewModel &viewModel, const QString &name,
                                            const std::optional<QString> &organization);
