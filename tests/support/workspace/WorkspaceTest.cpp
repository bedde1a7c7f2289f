#include "WorkspaceTest.h"
#include "workspace/WorkspaceCollaborators.h"

void WorkspaceTest::rebuildViewModel(WorkspaceCollaborators collaborators)
{
    viewModel = fixture.makeViewModel(std::move(collaborators));
    store = viewModel->store();
}

void WorkspaceTest::openFirstSearchResult(const QString &query)
{
    viewModel->updateArchiveSearchQuery(query);
    ASSERT_FALSE(viewModel->archiveSearchResults().isEmpty()) << "nothing found for " << query.toStdString();
    viewModel->openArchiveSearchResult(viewModel->archiveSearchResults().first());
}
