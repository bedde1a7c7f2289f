#pragma once

#include "models/MeetingRecording.h"
#include "models/ReviewBookmark.h"
#include "models/ReviewMediaSource.h"
#include "models/SourceArtifact.h"
#include "models/SourceArtifactAvailability.h"
#include "models/TranscriptDocument.h"
#include "services/ReviewMediaResolver.h"
#include "workspace/Observed.h"
#include "workspace/ReviewMediaLocating.h"
#include "workspace/ReviewSourceSelecting.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class ArchiveHealthRefreshing;
class ReviewPlaybackController;
class ShownTranscriptController;
class StatusReporting;
class TranscriptSessionController;
class WorkspacePlatformPort;

// Reviewing the shown transcript against its media: the bookmarks, which media source plays and its player made
// ready, relinking a source whose file moved, and whether each supporting file still matches its snapshot. Its
// edits are saved where the shown transcript belongs. A screen that shows the review subscribes here alone.
class ReviewController : public QObject, public ReviewSourceSelecting, public ReviewMediaLocating {
    Q_OBJECT

public:
    struct Collaborators {
        ReviewMediaResolver resolver;
        ReviewPlaybackController &playback;
        std::shared_ptr<WorkspacePlatformPort> platformPort;
        std::function<QDateTime()> now;
    };

    ReviewController(Collaborators collaborators, ShownTranscriptController &shown,
                     TranscriptSessionController &session, StatusReporting &statusAlerts,
                     ArchiveHealthRefreshing &archiveHealth, QObject *parent = nullptr);
    // The listed recording the shown transcript belongs to, whose folder its media is looked for in. The
    // navigation that knows it is built on this controller, so the workspace wires it afterwards; until then
    // the shown transcript belongs to no recording.
    void setShownRecording(std::function<std::optional<MeetingRecording>()> shownRecording)
    {
        m_shownRecording = std::move(shownRecording);
    }

    const std::optional<QString> &selectedReviewSourceID() const { return m_selectedReviewSourceID.get(); }
    void setSelectedReviewSourceID(std::optional<QString> id) override { m_selectedReviewSourceID.set(std::move(id)); }
    // The supporting file the Supporting Files inspector highlights; the inspector chooses it too.
    const std::optional<QString> &selectedSourceArtifactID() const { return m_selectedSourceArtifactID.get(); }
    void setSelectedSourceArtifactID(std::optional<QString> id) override
    {
        m_selectedSourceArtifactID.set(std::move(id));
    }
    const std::optional<ReviewBookmarkNavigationRequest> &reviewBookmarkNavigationRequest() const
    {
        return m_reviewBookmarkNavigationRequest.get();
    }

    // ---- Bookmarks ----

    QList<ReviewBookmark> reviewBookmarks() const;
    void navigateToReviewBookmark(const ReviewBookmark &bookmark);
    void addReviewBookmark();
    void updateReviewBookmark(const QUuid &bookmarkID, const std::optional<QString> &label,
                              const std::optional<QString> &note);
    void removeReviewBookmark(const QUuid &bookmarkID);

    // ---- Playback and media ----

    void prepareReviewPlayback() override;
    std::optional<ReviewMediaSource> activeReviewSource() const;
    std::optional<ReviewMediaResolution> activeReviewMediaResolution() const;
    // Without a position the player's current one.
    void selectReviewSource(const QString &sourceID, std::optional<double> positionSeconds);
    void locateReviewMedia() override;
    // Whether the file was taken: the new link shows at once, and goes back to the old one when it cannot be
    // saved.
    bool relinkActiveReviewMedia(const QString &filePath);

    // ---- Supporting files ----

    // How each supporting file, by its snapshot's id, compares with its snapshot, as far as judged yet.
    const QHash<QString, SourceArtifactAvailability> &sourceArtifactAvailability() const
    {
        return m_sourceArtifactAvailability.get();
    }
    // Forgets the last judgement and judges the files again, each on a worker: reading a file, even only its
    // metadata, may stall on a slow or stuck disk.
    void judgeSourceArtifacts(const QList<SourceArtifact> &artifacts);

signals:
    void selectedReviewSourceIDChanged();
    void selectedSourceArtifactIDChanged();
    void reviewBookmarkNavigationRequestChanged();
    void sourceArtifactAvailabilityChanged();

private:
    // Saves a review edit off the window's thread, in order with the writes of what was typed, then runs
    // `whenSaved`; a failure is reported in the alert and the status line, then `whenFailed` runs.
    void persistReviewEdit(const TranscriptDocument &transcript, std::function<void()> whenSaved = {},
                           std::function<void()> whenFailed = {});

    ReviewMediaResolver m_resolver;
    ReviewPlaybackController &m_playback;
    std::shared_ptr<WorkspacePlatformPort> m_platformPort;
    std::function<QDateTime()> m_now;
    std::function<std::optional<MeetingRecording>()> m_shownRecording = [] { return std::optional<MeetingRecording>(); };
    ShownTranscriptController &m_shown;
    TranscriptSessionController &m_session;
    StatusReporting &m_statusAlerts;
    ArchiveHealthRefreshing &m_archiveHealth;

    Observed<ReviewController, std::optional<QString>> m_selectedReviewSourceID{
        this, &ReviewController::selectedReviewSourceIDChanged};
    Observed<ReviewController, std::optional<QString>> m_selectedSourceArtifactID{
        this, &ReviewController::selectedSourceArtifactIDChanged};
    Observed<ReviewController, std::optional<ReviewBookmarkNavigationRequest>> m_reviewBookmarkNavigationRequest{
        this, &ReviewController::reviewBookmarkNavigationRequestChanged};
    Observed<ReviewController, QHash<QString, SourceArtifactAvailability>> m_sourceArtifactAvailability{
        this, &ReviewController::sourceArtifactAvailabilityChanged};
    // Counts the judgements asked for: a file's answer from an earlier one is dropped, and so is one that
    // comes back after the controller is gone.
    quint64 m_availabilityGeneration = 0;
};
