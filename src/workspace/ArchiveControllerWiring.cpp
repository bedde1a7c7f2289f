#include "workspace/ArchiveControllerWiring.h"

#include "workspace/ArchiveHealthController.h"
#include "workspace/PeopleController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceNavigationController.h"

ArchiveSearchController::Workspace archiveSearchWorkspace(WorkspaceNavigationController &navigation,
                                                          ReviewSourceSelecting &review)
{
    return ArchiveSearchController::Workspace{
        .archiveScreen = [&navigation] { return navigation.archiveScreen(); },
        .selectSourceArtifact = [&review](const std::optional<QString> &id) { review.setSelectedSourceArtifactID(id); },
        .showOpenedResult = [&navigation] { navigation.setArchiveScreen(ArchiveScreen::openedFromSearch); },
        .forgetOpenedResult = [&navigation] { navigation.forgetOpenedArchiveResult(); },
    };
}

void wireArchiveControllers(const ArchiveControllerWiring &controllers)
{
    WorkspaceNavigationController &navigation = controllers.navigation;
    controllers.session.setLinkedPeople([&people = controllers.people] { return people.linkedPeople(); });
    controllers.archiveHealth.setShowsOpenedTranscript([&navigation] { return navigation.isViewingArchiveSearchResult(); });
    controllers.archiveHealth.setWrittenBeforeInspecting(
        [&session = controllers.session] { return session.typedTextWritten(); });
    controllers.review.setShownRecording([&navigation] { return navigation.recordingForSidebar(); });
    navigation.setArchiveSearchStatusText(
        [&search = controllers.archiveSearch] { return search.archiveSearchStatusText(); });

    QObject::connect(&controllers.session, &TranscriptSessionController::transcriptWritten, &controllers.archiveSearch,
                     &ArchiveSearchController::refreshSavedTranscriptCountIfChanged);
    // A first save, or one that moved an older file to its current name, changes the recording's saved file.
    QObject::connect(&controllers.session, &TranscriptSessionController::transcriptWritten, &controllers.recordings,
                     &RecordingsController::refreshSavedTranscriptFilesIfStoreChanged);
}
