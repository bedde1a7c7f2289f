/*
 * Links controllers through callbacks and signals, so that none needs the others when it is
 * constructed. The callbacks query their controller at each call, so answers are current rather
 * than copied at wiring time. They hold plain references, which makes the controllers' lifetime
 * the caller's duty. A link with a null end is skipped, leaving that setter uncalled.
 */
#include "workspace/ArchiveControllerWiring.h"

#include "workspace/ArchiveHealthController.h"
#include "workspace/ArchiveScreen.h"
#include "workspace/PeopleController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceNavigationController.h"

ArchiveSearchController::Workspace archiveSearchWorkspace(WorkspaceNavigationController &navigation,
                                                          ReviewSourceSelecting &review)
{
    // The screen must be read live: opening a hit compares the screen before and after reading its
    // file, and drops the hit if they differ.
    return ArchiveSearchController::Workspace{
        .archiveScreen = [&navigation] { return navigation.archiveScreen(); },
        .selectSourceArtifact = [&review](const std::optional<QString> &id) { review.setSelectedSourceArtifactID(id); },
        .showOpenedResult = [&navigation] { navigation.setArchiveScreen(ArchiveScreen::openedFromSearch); },
        .forgetOpenedResult = [&navigation] { navigation.forgetOpenedArchiveResult(); },
    };
}

void wireArchiveControllers(const ArchiveControllerWiring &controllers)
{
    // The capture binds to the controller itself, not to the struct's pointer, so the struct may
    // be a temporary.
    if (controllers.session && controllers.people)
        controllers.session->setLinkedPeople([&people = *controllers.people] { return people.linkedPeople(); });
    if (controllers.archiveHealth && controllers.navigation)
        controllers.archiveHealth->setShowsOpenedTranscript(
            [&navigation = *controllers.navigation] { return navigation.isViewingArchiveSearchResult(); });
    // Called anew as each inspection starts, so the future covers text typed up to then; unwired,
    // an inspection waits for no write.
    if (controllers.archiveHealth && controllers.session)
        controllers.archiveHealth->setWrittenBeforeInspecting(
            [&session = *controllers.session] { return session.typedTextWritten(); });
    if (controllers.review && controllers.navigation)
        controllers.review->setShownRecording(
            [&navigation = *controllers.navigation] { return navigation.recordingForSidebar(); });
    if (controllers.navigation && controllers.archiveSearch)
        controllers.navigation->setArchiveSearchStatusText(
            [&search = *controllers.archiveSearch] { return search.archiveSearchStatusText(); });

    // Recounts only when the store's generation differs from the one last counted.
    if (controllers.session && controllers.archiveSearch)
        QObject::connect(controllers.session, &TranscriptSessionController::transcriptWritten,
                         controllers.archiveSearch, &ArchiveSearchController::refreshSavedTranscriptCountIfChanged);
    // A first save, or one that moved an older file to its current name, changes the recording's saved file.
    if (controllers.session && controllers.recordings)
        QObject::connect(controllers.session, &TranscriptSessionController::transcriptWritten, controllers.recordings,
                         &RecordingsController::refreshSavedTranscriptFilesIfStoreChanged);
}
