#pragma once

#include "FakeArchiveHealthRefresher.h"
#include "services/TranscriptStore.h"
#include "workspace/ReviewMediaPlaying.h"

#include <memory>

class PeopleController;
class RecordingsController;
class ReviewController;
class ReviewPlaybackController;
class ShownTranscriptController;
class StatusAlertsController;
class TranscriptSessionController;
class UnsavedWrites;
class WorkspaceFixture;

// The shown transcript and its session, built alone over a WorkspaceFixture's archive on the recording list, the
// status line and the unsaved writes they stand on, for the test of a view that takes a controller built on them:
// the test builds that controller over these, without the whisper tool, the search or the watched folders of the
// whole assembly unless it takes them.
class SessionControllers {
public:
    explicit SessionControllers(WorkspaceFixture &fixture);
    ~SessionControllers();

    StatusAlertsController &statusAlerts() { return *m_statusAlerts; }
    UnsavedWrites &unsavedWrites() { return *m_unsavedWrites; }
    RecordingsController &recordings() { return *m_recordings; }
    ShownTranscriptController &shownTranscript() { return *m_shownTranscript; }
    const ShownTranscriptController &shownTranscript() const { return *m_shownTranscript; }
    TranscriptSessionController &transcriptSession() { return *m_transcriptSession; }
    TranscriptStore &store() { return m_store; }
    const TranscriptStore &store() const { return m_store; }

private:
    TranscriptStore m_store;
    std::unique_ptr<StatusAlertsController> m_statusAlerts;
    std::unique_ptr<UnsavedWrites> m_unsavedWrites;
    std::unique_ptr<RecordingsController> m_recordings;
    std::unique_ptr<ShownTranscriptController> m_shownTranscript;
    std::unique_ptr<TranscriptSessionController> m_transcriptSession;
};

// The people catalog on the session, as the speaker views and the archive's person filter take it; the shown
// transcript links its people through it. The catalog is read before a test looks.
class PeopleControllers : public SessionControllers {
public:
    explicit PeopleControllers(WorkspaceFixture &fixture);
    ~PeopleControllers();

    PeopleController &peopleCatalog() { return *m_peopleCatalog; }

private:
    std::unique_ptr<PeopleController> m_peopleCatalog;
};

// The review beside the people catalog, as the transcript editor and the review inspectors take them: it plays
// through the fixture's fake players unless given others, and the archive health it refreshes after a relinking
// only counts the refreshes.
class ReviewControllers : public PeopleControllers {
public:
    explicit ReviewControllers(WorkspaceFixture &fixture);
    ReviewControllers(WorkspaceFixture &fixture, ReviewMediaPlayerFactory players);
    ~ReviewControllers();

    ReviewController &review() { return *m_review; }
    ReviewPlaybackController &playbackController() { return *m_playbackController; }

    FakeArchiveHealthRefresher archiveHealth;

private:
    std::unique_ptr<ReviewPlaybackController> m_playbackController;
    std::unique_ptr<ReviewController> m_review;
};
