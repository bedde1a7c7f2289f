#pragma once

#include "WhisperSetup.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>

#include <functional>
#include <memory>

class FakePlatformPort;
class FakeRecordingNotifications;
class FakeReviewMediaPlayers;
class RecordingWorkspaceViewModel;
class ReviewPlaybackController;
class WhisperProvisioner;
class WorkspaceControllers;
class WorkspaceControllersOnDemand;
struct WorkspaceCollaborators;

// Asks the controllers for those one view takes, as the view's test hands them to it.
using ViewControllers = std::function<void(WorkspaceControllersOnDemand &)>;

// A view model over real stores in a private home folder (archive, settings, models and resources all below
// it), with fakes only for what a test cannot run: the desktop's choosers and file manager, the notification
// server and the media player. The clock stands still until the test moves it.
//
// The fakes are held by pointer: a test that never touches one does not include it, nor the interface it fakes.
class WorkspaceFixture {
    std::unique_ptr<FakeReviewMediaPlayers> m_players;

public:
    WorkspaceFixture();
    ~WorkspaceFixture();

    // The collaborators the application would pass, over this fixture's folders; change any before building.
    WorkspaceCollaborators collaborators();
    // The same, playing through this controller, which the workspace built over them takes in as the application's
    // does. Named by pointer, so that a test which never plays includes nothing of the players.
    WorkspaceCollaborators collaborators(ReviewPlaybackController *playback);
    // The whisper tool and models below the private home, models downloaded from the model hub.
    std::shared_ptr<WhisperProvisioner> provisioner();
    // Both build the application's controllers and wait for what their start reads; the view model is the
    // window's owner of them, for the tests of what the window does with it.
    std::unique_ptr<RecordingWorkspaceViewModel> makeViewModel();
    std::unique_ptr<RecordingWorkspaceViewModel> makeViewModel(WorkspaceCollaborators collaborators);
    std::unique_ptr<WorkspaceControllers> makeControllers();
    std::unique_ptr<WorkspaceControllers> makeControllers(WorkspaceCollaborators collaborators);
    // Only the controllers the view takes and those they stand on, built as the application builds them, then
    // started; what their start reads is in before it returns.
    std::unique_ptr<WorkspaceControllersOnDemand> makeControllersFor(const ViewControllers &view,
                                                                     WorkspaceCollaborators collaborators);
    // Asks the controllers for those the view takes, then starts them; what their start reads is in before it
    // returns.
    static void start(WorkspaceControllersOnDemand &controllers, const ViewControllers &view);

    WhisperSetup whisper;
    // Our per-user data folder below the private home.
    QString archive;
    // Where model downloads go; by default a local port where nothing answers.
    QUrl modelHub = QUrl(QStringLiteral("http://127.0.0.1:9/"));
    QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
    std::shared_ptr<FakePlatformPort> platform;
    std::shared_ptr<FakeRecordingNotifications> notifications;
    FakeReviewMediaPlayers &players;
};
