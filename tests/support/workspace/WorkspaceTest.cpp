#include "WorkspaceTest.h"

void WorkspaceTest::rebuildViewModel(RecordingWorkspaceViewModel::Collaborators collaborators)
{
    viewModel = fixture.makeViewModel(std::move(collaborators));
    store = viewModel->store();
}

void WorkspaceTest::openFirstSearchResult(const QString &query)
{
    viewModel->updateArchiveSearchQuery(query);
    ASSERT_FALSE(viewModel->archiveSearchResults().isEmpty()) << "nothing found for " << query.toStdString();
    QCoro::waitFor(viewModel->openArchiveSearchResult(viewModel->archiveSearchResults().first()));
}
