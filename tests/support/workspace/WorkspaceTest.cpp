#include "WorkspaceTest.h"

#include "ArchiveSearchReading.h"
#include "workspace/WorkspaceCollaborators.h"

void WorkspaceTest::rebuildViewModel(WorkspaceCollaborators collaborators)
{
    viewModel = fixture.makeViewModel(std::move(collaborators));
    store = viewModel->store();
}

void WorkspaceTest::openFirstSearchResult(const QString &query)
{
    updateArchiveSearchQuery(*viewModel, query);
    ASSERT_FALSE(archiveSearchResults(*viewModel).isEmpty()) << "nothing found for " << query.toStdString();
    QCoro::waitFor(openArchiveSearchResult(*viewModel, archiveSearchResults(*viewModel).first()));
}
