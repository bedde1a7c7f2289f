#pragma once

#include "WorkspaceFixture.h"
#include "services/TranscriptStore.h"
#include "workspace/WorkspaceControllers.h"

#include <gtest/gtest.h>

#include <memory>

// A test of the shown transcript's and the archive's controllers, as the application builds them over a
// WorkspaceFixture, with a copy of their store to set up the archive: copies share one search index, as every
// part of the application does, so what the test writes is what the controllers find.
class ArchiveControllersTest : public ::testing::Test {
protected:
    // Replaces the controllers with ones of these collaborators.
    void rebuildControllers(WorkspaceCollaborators collaborators);
    // Searches the archive and opens the first result, as a click on the search screen does.
    void openFirstSearchResult(const QString &query);

    WorkspaceFixture fixture;
    std::unique_ptr<WorkspaceControllers> controllers = fixture.makeControllers();
    TranscriptStore store = controllers->store();
};
