#pragma once

#include "workspace/ArchiveSearchController.h"

class ArchiveHealthController;
class PeopleController;
class RecordingsController;
class ReviewController;
class ReviewSourceSelecting;
class TranscriptSessionController;
class WorkspaceNavigationController;

// What the archive search keeps around it, as the window has it: the navigation's archive screens and the
// supporting file the review inspector highlights.
ArchiveSearchController::Workspace archiveSearchWorkspace(WorkspaceNavigationController &navigation,
                                                          ReviewSourceSelecting &review);

// The controllers of the shown transcript and of the archive answer the questions each asks one built after it,
// and hear what a save of the shown transcript changed: each link between two controllers that were built (a
// test of one view builds few). Every controller named outlives the wiring.
struct ArchiveControllerWiring {
    TranscriptSessionController *session;
    PeopleController *people;
    ArchiveHealthController *archiveHealth;
    ReviewController *review;
    WorkspaceNavigationController *navigation;
    ArchiveSearchController *archiveSearch;
    RecordingsController *recordings;
};
void wireArchiveControllers(const ArchiveControllerWiring &controllers);
