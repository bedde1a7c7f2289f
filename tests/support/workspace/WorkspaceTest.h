#pragma once

#include "WorkspaceFixture.h"
#include "services/TranscriptStore.h"
#include "workspace/RecordingWorkspaceViewModel.h"

#include <gtest/gtest.h>

#include <memory>

// A test of one view model over a WorkspaceFixture, with a copy of the view model's store to set up the
// archive: copies share one search index, as every part of the application does, so what the test writes
// is what the view model finds.
class WorkspaceTest : public ::testing::Test {
protected:
    // Replaces the view model with one of these collaborators.
    void rebuildViewModel(WorkspaceCollaborators collaborators);
    // Searches the archive and opens the first result, as a click on the search screen does.
    void openFirstSearchResult(const QString &query);

    WorkspaceFixture fixture;
    std::unique_ptr<RecordingWorkspaceViewModel> viewModel = fixture.makeViewModel();
    TranscriptStore store = viewModel->store();
};
