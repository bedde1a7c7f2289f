#include "ArchiveControllersTest.h"

#include "SearchResultOpening.h"
#include "workspace/WorkspaceCollaborators.h"

void ArchiveControllersTest::rebuildControllers(WorkspaceCollaborators collaborators)
{
    controllers = fixture.makeControllers(std::move(collaborators));
    store = controllers->store();
}

void ArchiveControllersTest::openFirstSearchResult(const QString &query)
{
    ::openFirstSearchResult(controllers->archiveSearch(), query);
}
