#include "SessionControllers.h"

#include "EventLoopWaiting.h"
#include "FakePlatformPort.h"
#include "FakeReviewMediaPlayer.h"
#include "WorkspaceFixture.h"
#include "services/RecordingFolderParser.h"
#include "services/SampleArchiveProvider.h"
#include "workspace/PeopleController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewController.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/UnsavedWrites.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

SessionControllers::SessionControllers(WorkspaceFixture &fixture)
    : m_store(fixture.archive)
    , m_statusAlerts(std::make_unique<StatusAlertsController>())
    , m_unsavedWrites(std::make_unique<UnsavedWrites>(*m_statusAlerts, fixture.platform, std::chrono::seconds(3)))
    , m_recordings(std::make_unique<RecordingsController>(RecordingFolderParser(), m_store,
                                                          SampleArchiveProvider(fixture.archive), *m_statusAlerts))
    , m_shownTranscript(std::make_unique<ShownTranscriptController>())
    , m_transcriptSession(std::make_unique<TranscriptSessionController>(
          m_store.transcripts(), *m_shownTranscript, *m_recordings, *m_statusAlerts, *m_unsavedWrites,
          [&fixture] { return fixture.now; }))
{
}

SessionControllers::~SessionControllers() = default;

PeopleControllers::PeopleControllers(WorkspaceFixture &fixture)
    : SessionControllers(fixture)
    , m_peopleCatalog(std::make_unique<PeopleController>(store().personStore(), shownTranscript(),
                                                         transcriptSession(), statusAlerts(),
                                                         [&fixture] { return fixture.now; }))
{
    transcriptSession().setLinkedPeople([&people = *m_peopleCatalog] { return people.linkedPeople(); });
    QSignalSpy read(m_peopleCatalog.get(), &PeopleController::catalogRead);
    m_peopleCatalog->refreshPeople();
    EXPECT_TRUE(waitUntil([&read] { return !read.isEmpty(); }));
}

PeopleControllers::~PeopleControllers() = default;

ReviewControllers::ReviewControllers(WorkspaceFixture &fixture)
    : ReviewControllers(fixture, fixture.players.factory())
{
}

ReviewControllers::ReviewControllers(WorkspaceFixture &fixture, ReviewMediaPlayerFactory players)
    : PeopleControllers(fixture)
    , m_playbackController(std::make_unique<ReviewPlaybackController>(std::move(players)))
    , m_review(std::make_unique<ReviewController>(
          ReviewController::Collaborators{
              .resolver = {},
              .playback = *m_playbackController,
              .platformPort = fixture.platform,
              .now = [&fixture] { return fixture.now; },
          },
          shownTranscript(), transcriptSession(), statusAlerts(), archiveHealth))
{
}

ReviewControllers::~ReviewControllers() = default;
