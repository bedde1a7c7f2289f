/*
 * Replaces the view model and then the store copied from it, so that what a test writes afterwards
 * reaches the search index of the new view model.
 */
#include "WorkspaceTest.h"

#include "SearchResultOpening.h"
#include "workspace/WorkspaceCollaborators.h"

void WorkspaceTest::rebuildViewModel(WorkspaceCollaborators collaborators)
{
    viewModel = fixture.makeViewModel(std::move(collaborators));
    store = viewModel->store();
}

void WorkspaceTest::openFirstSearchResult(const QString &query)
{
    ::openFirstSearchResult(viewModel->archiveSearch(), query);
}
