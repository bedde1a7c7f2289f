#pragma once

#include "FakeReviewSourceSelector.h"
#include "FakeSavedTranscriptOpener.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QString>

class ArchiveHealthRefreshing;
class StatusAlertsController;

// The window's navigation over an empty recording list, with doubles of the roles it hands the shown transcript
// to, for the test of a view that takes the navigation: the test lets the user leave the shown transcript or stay,
// and says what an opened record holds.
class NavigationOverDoubles {
public:
    NavigationOverDoubles(const QString &archiveFolder, StatusAlertsController &statusAlerts,
                          ArchiveHealthRefreshing &archiveHealth);

    RecordingsController recordings;
    ShownTranscriptController shown;
    FakeSavedTranscriptOpener opener;
    FakeReviewSourceSelector review;
    WorkspaceNavigationController navigation;
};
