#pragma once

#include "services/SourceArtifactParser.h"
#include "services/TranscriptStore.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

class ExistingTranscriptIntakeController;
class RecordingsController;
class ReviewController;
class ReviewPlaybackController;
class ShownTranscriptController;
class StatusAlertsController;
class TranscriptSessionController;
class WorkspaceNavigationController;
class WorkspacePlatformPort;
struct MeetingRecording;

// Opening a listed recording: its saved transcript read and shown with fresh snapshots of its supporting files,
// its status stored, its existing transcripts looked for when it has none, its media made ready to play.
class RecordingOpeningController : public QObject {
    Q_OBJECT

public:
    struct Collaborators {
        TranscriptStore store;
        SourceArtifactParser sourceArtifactParser;
        std::shared_ptr<WorkspacePlatformPort> platformPort;
        std::function<QDateTime()> now;
    };
    struct Controllers {
        RecordingsController &recordings;
        ShownTranscriptController &shown;
        TranscriptSessionController &session;
        ExistingTranscriptIntakeController &intake;
        ReviewController &review;
        ReviewPlaybackController &playback;
        WorkspaceNavigationController &navigation;
        StatusAlertsController &statusAlerts;
    };

    RecordingOpeningController(Collaborators collaborators, Controllers controllers, QObject *parent = nullptr);

    void selectRecording(const MeetingRecording &recording);
    void revealInFinder(const MeetingRecording &recording);

private:
    void refreshSourceArtifacts(const MeetingRecording &recording);
    void showUnreadableTranscript(const MeetingRecording &recording, bool isSample, const Error &error);

    Collaborators m_collaborators;
    Controllers m_controllers;
};
