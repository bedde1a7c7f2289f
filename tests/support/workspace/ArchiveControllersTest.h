#pragma once

#include "WorkspaceFixture.h"
#include "services/TranscriptStore.h"
#include "workspace/WorkspaceControllersOnDemand.h"

#include <gtest/gtest.h>

#include <memory>

// A test of the shown transcript's and the archive's controllers, as the application builds them over a
// WorkspaceFixture, with a copy of their store to set up the archive: copies share one search index, as every
// part of the application does, so what the test writes is what the controllers find. The controllers are all of
// the application's, or those of one view for the test of that view.
class ArchiveControllersTest : public ::testing::Test {
protected:
    ArchiveControllersTest() = default;
    // Only the controllers the view takes, whenever they are built.
    explicit ArchiveControllersTest(ViewControllers view);

    // Replaces the controllers with ones of these collaborators.
    void rebuildControllers(WorkspaceCollaborators collaborators);
    // Searches the archive and opens the first result, as a click on the search screen does.
    void openFirstSearchResult(const QString &query);

    WorkspaceFixture fixture;

private:
    ViewControllers m_view;
    std::unique_ptr<WorkspaceControllersOnDemand> makeControllers();
    std::unique_ptr<WorkspaceControllersOnDemand> makeControllers(WorkspaceCollaborators collaborators);

protected:
    std::unique_ptr<WorkspaceControllersOnDemand> controllers = makeControllers();
    TranscriptStore store = controllers->store();
};
