/*
 * Builds the fixture's controllers, all or one view's, and replaces them together with the test's
 * copy of their store.
 */
#include "ArchiveControllersTest.h"

#include "SearchResultOpening.h"
#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceControllers.h"

ArchiveControllersTest::ArchiveControllersTest(ViewControllers view)
    : m_view(std::move(view))
{
}

std::unique_ptr<WorkspaceControllersOnDemand> ArchiveControllersTest::makeControllers()
{
    return makeControllers(fixture.collaborators());
}

std::unique_ptr<WorkspaceControllersOnDemand>
ArchiveControllersTest::makeControllers(WorkspaceCollaborators collaborators)
{
    // An empty view, as the default constructor leaves it, means the full set.
    if (m_view)
        return fixture.makeControllersFor(m_view, std::move(collaborators));
    return fixture.makeControllers(std::move(collaborators));
}

void ArchiveControllersTest::rebuildControllers(WorkspaceCollaborators collaborators)
{
    controllers = makeControllers(std::move(collaborators));
    // Taken again, since the earlier copy belongs to the replaced controllers' store.
    store = controllers->store();
}

void ArchiveControllersTest::openFirstSearchResult(const QString &query)
{
    ::openFirstSearchResult(controllers->archiveSearch(), query);
}
