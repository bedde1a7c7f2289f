#pragma once

#include "WorkspaceFixture.h"
#include "workspace/WorkspaceControllersOnDemand.h"

class ReviewPlaybackController;
struct WorkspaceCollaborators;

// The application's own assembly over a WorkspaceFixture's collaborators, started with only the controllers a
// family of view tests takes and those they stand on: the shown transcript and its session, for a view built on
// them, without the whisper tool, the search or the watched folders of the whole assembly unless it takes them.
class SessionControllers : public WorkspaceControllersOnDemand {
public:
    explicit SessionControllers(WorkspaceFixture &fixture);

protected:
    // Builds what `view` asks for beside the session, then starts them.
    SessionControllers(WorkspaceCollaborators collaborators, const ViewControllers &view);
};

// The people catalog on the session, as the speaker views and the archive's person filter take it; the shown
// transcript links its people through it. The catalog is read before a test looks.
class PeopleControllers : public SessionControllers {
public:
    explicit PeopleControllers(WorkspaceFixture &fixture);

protected:
    PeopleControllers(WorkspaceCollaborators collaborators, const ViewControllers &view);
};

// The review beside the people catalog, as the transcript editor and the review inspectors take them: it plays
// through the fixture's fake players unless given another playback controller, which the controllers take in.
class ReviewControllers : public PeopleControllers {
public:
    explicit ReviewControllers(WorkspaceFixture &fixture);
    ReviewControllers(WorkspaceFixture &fixture, ReviewPlaybackController *playback);

private:
    explicit ReviewControllers(WorkspaceCollaborators collaborators);
};
