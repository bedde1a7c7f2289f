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
    viewModel->archiveSearch().updateArchiveSearchQuery(query);
    ASSERT_FALSE(viewModel->archiveSearch().archiveSearchResults().isEmpty())
        << "nothing found for " << query.toStdString();
    QCoro::waitFor(
        viewModel->archiveSearch().openArchiveSearchResult(viewModel->archiveSearch().archiveSearchResults().first()));
}
