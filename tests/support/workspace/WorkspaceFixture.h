#pragma once

#include "FakePlatformPort.h"
#include "FakeRecordingNotifications.h"
#include "FakeReviewMediaPlayer.h"
#include "WhisperSetup.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>

#include <memory>

class ArchiveControllers;
class RecordingControllers;
class RecordingWorkspaceViewModel;
struct WorkspaceCollaborators;

// A view model over real stores in a private home folder (archive, settings, models and resources all below
// it), with fakes only for what a test cannot run: the desktop's choosers and file manager, the notification
// server and the media player. The clock stands still until the test moves it.
class WorkspaceFixture {
public:
    WorkspaceFixture();

    // The collaborators the application would pass, over this fixture's folders; change any before building.
    WorkspaceCollaborators collaborators();
    std::unique_ptr<RecordingWorkspaceViewModel> makeViewModel();
    std::unique_ptr<RecordingWorkspaceViewModel> makeViewModel(WorkspaceCollaborators collaborators);
    // Only the controllers of the shown transcript and of the archive, for the tests that need no more.
    std::unique_ptr<ArchiveControllers> makeArchiveControllers();
    std::unique_ptr<ArchiveControllers> makeArchiveControllers(WorkspaceCollaborators collaborators);
    // The archive's controllers with those that bring recordings and transcripts in, for the tests that need
    // no window.
    std::unique_ptr<RecordingControllers> makeRecordingControllers();
    std::unique_ptr<RecordingControllers> makeRecordingControllers(WorkspaceCollaborators collaborators);

    WhisperSetup whisper;
    // Our per-user data folder below the private home.
    QString archive;
    // Where model downloads go; by default a local port where nothing answers.
    QUrl modelHub = QUrl(QStringLiteral("http://127.0.0.1:9/"));
    QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
    std::shared_ptr<FakePlatformPort> platform = std::make_shared<FakePlatformPort>();
    std::shared_ptr<FakeRecordingNotifications> notifications = std::make_shared<FakeRecordingNotifications>();
    FakeReviewMediaPlayers players;
};
