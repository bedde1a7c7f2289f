#include "WorkspaceTest.h"

#include "workspace/ArchiveSearchController.h"
#include "workspace/WorkspaceCollaborators.h"

void WorkspaceTest::rebuildViewModel(WorkspaceCollaborators collaborators)
{
    viewModel = fixture.makeViewModel(std::move(collaborators));
    store = viewModel->store();
}

void WorkspaceTest::openFirstSearchResult(const QString &query)
{
    ArchiveSearchController &search = viewModel->archiveSearch();
    search.updateArchiveSearchQuery(query);
    ASSERT_FALSE(search.archiveSearchResults().isEmpty()) << "nothing found for " << query.toStdString();
    QCoro::waitFor(search.openArchiveSearchResult(search.archiveSearchResults().first()));
}
