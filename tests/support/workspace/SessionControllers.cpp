/*
 * Builds the controllers in layers, each class wrapping the function it is given in one that first
 * asks for its own controller. For ReviewControllers the order is therefore transcriptSession(),
 * peopleCatalog(), then review().
 */
#include "SessionControllers.h"

#include "workspace/WorkspaceCollaborators.h"

SessionControllers::SessionControllers(WorkspaceFixture &fixture)
    : SessionControllers(fixture.collaborators(), [](WorkspaceControllersOnDemand &) {})
{
}

SessionControllers::SessionControllers(WorkspaceCollaborators collaborators, const ViewControllers &view)
    : WorkspaceControllersOnDemand(std::move(collaborators))
{
    // This runs in the base constructor, before any derived part exists, so the function gets only
    // the base type. It holds `view` by reference and must not be kept after this constructor.
    WorkspaceFixture::start(*this, [&view](WorkspaceControllersOnDemand &controllers) {
        controllers.transcriptSession();
        view(controllers);
    });
}

PeopleControllers::PeopleControllers(WorkspaceFixture &fixture)
    : PeopleControllers(fixture.collaborators(), [](WorkspaceControllersOnDemand &) {})
{
}

PeopleControllers::PeopleControllers(WorkspaceCollaborators collaborators, const ViewControllers &view)
    : SessionControllers(std::move(collaborators), [&view](WorkspaceControllersOnDemand &controllers) {
        controllers.peopleCatalog();
        view(controllers);
    })
{
}

ReviewControllers::ReviewControllers(WorkspaceFixture &fixture)
    : ReviewControllers(fixture.collaborators())
{
}

ReviewControllers::ReviewControllers(WorkspaceFixture &fixture, ReviewPlaybackController *playback)
    : ReviewControllers(fixture.collaborators(playback))
{
}

ReviewControllers::ReviewControllers(WorkspaceCollaborators collaborators)
    : PeopleControllers(std::move(collaborators), [](WorkspaceControllersOnDemand &controllers) { controllers.review(); })
{
}
