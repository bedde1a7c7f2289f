/*
 * Builds every part first, then starts them, since starting bars any further building.
 */
#include "workspace/WorkspaceControllers.h"

#include "workspace/WorkspaceCollaborators.h"

WorkspaceControllers::WorkspaceControllers(WorkspaceCollaborators collaborators, QObject *parent)
    : WorkspaceControllersOnDemand(std::move(collaborators), parent)
{
    buildEvery();
    start();
}
