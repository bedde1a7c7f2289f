#pragma once

#include "models/TranscriptDocument.h"
#include "workspace/RecordingSelecting.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>

#include <functional>
#include <memory>

class ExistingTranscriptIntakeController;
class RecordingsController;
class ReviewSourceSelecting;
class SavedTranscriptOpening;
class ShownTranscriptController;
class ShownTranscriptLeaving;
class SourceArtifactParser;
class StatusReporting;
class TranscriptFileStore;
class TranscriptSessionController;
class WorkspacePlatformPort;
class WorkspaceSurfaceSwitching;
struct MeetingRecording;

// Opening a listed recording: its saved transcript read and shown with fresh snapshots of its supporting files,
// its status stored, its existing transcripts looked for when it has none, its media made ready to play.
//
// The transcript and the supporting files are read on a worker, and shown once read: a large transcript, or one
// read while the archive is being indexed, never holds the window. What opening has to write back (a document
// raised to the current version or moved to its current name, fresh snapshots) is written after it is shown,
// off the window's thread and in order with the edits that follow.
class RecordingOpeningController : public QObject, public RecordingSelecting {
    Q_OBJECT

public:
    struct Collaborators {
        std::shared_ptr<const TranscriptFileStore> store;
        std::shared_ptr<const SourceArtifactParser> sourceArtifactParser;
        std::shared_ptr<WorkspacePlatformPort> platformPort;
        std::function<QDateTime()> now;
    };
    struct Controllers {
        RecordingsController &recordings;
        ShownTranscriptController &shown;
        TranscriptSessionController &session;
        ExistingTranscriptIntakeController &intake;
        ReviewSourceSelecting &review;
        ShownTranscriptLeaving &leaving;
        SavedTranscriptOpening &opener;
        WorkspaceSurfaceSwitching &surfaces;
        StatusReporting &statusAlerts;
    };

    RecordingOpeningController(Collaborators collaborators, Controllers controllers, QObject *parent = nullptr);

    void selectRecording(const MeetingRecording &recording, std::function<void()> whenShown = {}) override;
    void prepareAndSelect(std::function<Result<MeetingRecording>()> prepare,
                          std::function<void(const MeetingRecording &)> whenReady,
                          std::function<void(const Error &)> whenFailed,
                          std::function<void()> whenShown = {}) override;
    void revealInFinder(const MeetingRecording &recording);
    // Whether an opened recording's transcript is still being read.
    bool isOpening() const;

signals:
    // The opened recording's transcript, or what stands in its place, is shown.
    void openingFinished();
    // A saved transcript could not be read or was refused: the archive's list of unreadable transcripts may
    // predate the damage.
    void transcriptUnreadable();

private:
    struct ReadRecording;

    void openRecording(const MeetingRecording &recording, std::function<void()> whenShown);
    // Reads the recording's transcript once the writes it may have to wait for are over, and shows it.
    void readAndShow(const MeetingRecording &recording, quint64 opening, const QFuture<void> &written,
                     const std::function<void()> &whenShown);
    void showSample(const MeetingRecording &recording, const Result<std::optional<TranscriptDocument>> &sample);
    void showRead(const MeetingRecording &recording, ReadRecording read, const QDateTime &now);
    // The transcript with its snapshots brought up to date; whether they changed.
    bool refreshSourceArtifacts(TranscriptDocument &transcript, const QList<SourceArtifact> &fresh,
                                const QDateTime &now) const;
    void showUnreadableTranscript(const MeetingRecording &recording, bool isSample, const Error &error);
    void finishOpening(const std::function<void()> &whenShown);

    Collaborators m_collaborators;
    Controllers m_controllers;
    // The recording's open, until it is shown or fails: what a worker read for it is dropped once it is no longer
    // the latest open.
    std::optional<quint64> m_opening;
};
