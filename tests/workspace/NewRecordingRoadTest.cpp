#include "AutoTranscriptionTest.h"
#include "BackgroundWorkWaiting.h"
#include "EventLoopWaiting.h"
#include "FakeNotificationServer.h"
#include "FakeRecordingNotifications.h"
#include "MediaFixtures.h"
#include "PrivateSessionBus.h"
#include "RecordingImporting.h"
#include "TranscriptBuilders.h"
#include "platform/FileContents.h"
#include "services/RecordingNotificationService.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/WorkspaceCollaborators.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// The whole road of a new recording over real files: the watch loop on a short interval, the application's own
// whisper tool (the stand-in) with the real diarization engine, and the real notification service on a private
// D-Bus with a notification server of the test's own.
class NewRecordingRoadTest : public AutoTranscriptionTest {
protected:
    NewRecordingRoadTest()
    {
        installWhisper();
        WorkspaceCollaborators live = collaborators();
        live.watchInterval = std::chrono::milliseconds(20);
        live.recordingNotificationService = notifications;
        rebuild(std::move(live));
    }

    // The meeting tool's media file as it stands after writing `bytes` of it at `changed`, put in place in one
    // step so that no pass sees a file whose time is not yet set.
    void writeMedia(const QString &target, qsizetype bytes, const QDateTime &changed) const
    {
        const QString staged = folders.path(QStringLiteral("staged.m4a"));
        writeTextFile(staged, speech.left(bytes));
        ASSERT_TRUE(setModificationTime(staged, changed));
        ASSERT_EQ(std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()), 0);
    }

    // Moves the clock on by the loop's four seconds and waits for a pass at the new time.
    void nextPass()
    {
        fixture.now = fixture.now.addSecs(4);
        ASSERT_TRUE(waitUntil([&] { return stored(inbox).lastScanAt == fixture.now; }, 20000));
    }

    bool isListed(const QString &meetingFolder) const
    {
        return std::ranges::any_of(workspace->recordings().recordingChoices(), [&](const MeetingRecording &recording) {
            return recording.folderPath == meetingFolder;
        });
    }

    PrivateSessionBus bus;
    FakeNotificationServer server{bus.connect(QStringLiteral("server"))};
    std::shared_ptr<RecordingNotificationService> notifications =
        std::make_shared<RecordingNotificationService>(bus.connect(QStringLiteral("application")));
    const QByteArray speech = readFileContents(folders.speech()).value_or(QByteArray());
};

const QString reported = QStringLiteral("1 completed recording added to the inbox");

} // namespace

TEST_F(NewRecordingRoadTest, AMeetingWrittenInStagesIsReportedOnceTranscribedSavedAndOpenedFromItsNotification)
{
    ASSERT_TRUE(bus.isRunning());
    ASSERT_TRUE(server.isRegistered());
    ASSERT_GT(speech.size(), 3000);
    arrive(inbox, QStringLiteral("Kickoff"), fixture.now.addSecs(-600));
    watch(inbox);
    workspace->autoTranscriptionQueue().setWatchedRootImportMode(
        WatchedRootImportMode::addAndTranscribe, WhisperModel::fastEnglish, TranscriptionLanguage::english, inbox);
    QCoro::waitFor(workspace->watching().setWatchedRecordingNotifications(true, inbox));
    ASSERT_TRUE(stored(inbox).notificationsEnabled) << "the notification server answers";

    // The meeting tool creates the meeting's folder with the start of its media, then writes on.
    const QDateTime started = fixture.now;
    const QString staging = folders.path(QStringLiteral("Staging/Planning"));
    ASSERT_TRUE(QDir().mkpath(staging));
    writeMedia(QDir(staging).filePath(QStringLiteral("Planning.m4a")), speech.size() / 3, started);
    const QString planning = QDir(inbox).filePath(QStringLiteral("Planning"));
    ASSERT_TRUE(QDir().rename(staging, planning));
    const QString media = QDir(planning).filePath(QStringLiteral("Planning.m4a"));
    nextPass();
    writeMedia(media, speech.size() * 2 / 3, started.addSecs(4));
    nextPass();
    writeMedia(media, speech.size(), started.addSecs(8));
    nextPass();
    // Complete now, but it changed less than eight seconds ago.
    EXPECT_NE(workspace->watching().watchedRecordingNotice(), reported);
    EXPECT_TRUE(server.calls.isEmpty());
    EXPECT_TRUE(workspace->autoTranscriptionQueue().snapshot().items.isEmpty());
    EXPECT_FALSE(isListed(planning));

    nextPass();
    ASSERT_TRUE(waitUntil([&] { return workspace->watching().watchedRecordingNotice() == reported; }));
    const MeetingRecording recording = parsed(planning);
    // The queue takes it in once a worker has looked for its saved transcript.
    ASSERT_TRUE(waitUntil([&] { return workspace->autoTranscriptionQueue().snapshot().items.size() == 1; }));
    EXPECT_EQ(item(0).recordingID, recording.recordingID());
    EXPECT_EQ(item(0).model, WhisperModel::fastEnglish);
    EXPECT_EQ(item(0).language, TranscriptionLanguage::english);
    ASSERT_TRUE(waitForOutcome(0));
    EXPECT_EQ(item(0).state, AutoTranscriptionQueueState::completed);
    EXPECT_EQ(item(0).statusDetail, QStringLiteral("Transcript saved locally"));
    ASSERT_TRUE(waitUntil([&] { return server.calls.size() == 1; }));

    // Later passes report nothing again.
    nextPass();
    nextPass();
    EXPECT_EQ(server.calls.size(), 1);
    EXPECT_EQ(workspace->autoTranscriptionQueue().snapshot().items.size(), 1);
    EXPECT_EQ(server.calls.first().summary, QStringLiteral("New recording ready"));
    const Result<std::optional<TranscriptDocument>> saved = workspace->store().transcripts().load(recording);
    ASSERT_TRUE(saved && *saved);
    EXPECT_FALSE((*saved)->body.isEmpty());
    // Statuses are written by a worker.
    ASSERT_TRUE(waitForBackgroundWork());
    const Result<std::optional<RecordingIndexEntry>> entry = workspace->store().recordingIndex().recordingIndexEntry(recording);
    ASSERT_TRUE(entry && *entry);
    EXPECT_EQ((*entry)->status, RecordingStatus::transcriptSaved);
    EXPECT_EQ((*entry)->discoveredAt, started.addSecs(16));
    EXPECT_EQ((*entry)->sourceRootPath, inbox);
    EXPECT_TRUE((*entry)->notificationSentAt);
    EXPECT_EQ(workspace->recordings().recordingStatuses().value(recording.recordingID()),
              RecordingStatus::transcriptSaved);
    EXPECT_TRUE(isListed(planning));

    // The application hands a click on the notification to the view model.
    QObject::connect(notifications.get(), &RecordingNotificationService::openWatchedRecording,
                     &workspace->recordingImport(), &RecordingImportController::openRecordingNotification);
    QSignalSpy clicked(notifications.get(), &RecordingNotificationService::openWatchedRecording);
    server.emitActionInvoked(1, QStringLiteral("default"));
    ASSERT_TRUE(clicked.wait(5000));
    EXPECT_EQ(clicked.first().first().toString(), recording.recordingID());
    ASSERT_TRUE(waitUntil([&] {
        return workspace->recordings().recording()
            && workspace->recordings().recording()->recordingID() == recording.recordingID();
    }));
    ASSERT_TRUE(waitForOpening(*workspace));
    EXPECT_EQ(workspace->shownTranscript().transcript(), *saved);
}
