/*
 * Drives scans of watched folders by hand and checks what they list, record and announce, and what
 * they leave alone. The usual path is to put meetings in a folder, watch it so that these become
 * its baseline, add more, and run two passes: the first sights a newcomer, the second finds it
 * unchanged and reports it. Results are read back from the recordings list, the index, the stored
 * folder and the notice. Tests of overlapping work hold the background workers, start a scan,
 * change the folder meanwhile, and must release the workers before waiting for the scan, which
 * cannot finish until then.
 */
#include "BackgroundWorkWaiting.h"
#include "EventLoopWaiting.h"
#include "FakeRecordingNotifications.h"
#include "WatchedInboxTest.h"
#include "models/RecordingIndex.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"
#include "services/RecordingSourceStore.h"
#include "services/TranscriptStore.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/BackgroundWork.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/RecordingsController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace {

// The helpers that go through `workspace` look it up at each call, so they follow a rebuild() but
// must not be used after workspace.reset(). indexFile() and longAgo() need the fixture alone and
// stay usable then.
class WatchedFolderPollingTest : public WatchedInboxTest {
protected:
    // Long enough ago that a meeting that stays as it is counts as finished at its second sighting.
    QDateTime longAgo() const { return fixture.now.addSecs(-600); }

    // Matches on the exact folder path, so pass the string arrive() returned. Being listed and
    // being in the index are separate facts: Delta, further down, has an index entry and is still
    // not listed.
    bool isListed(const QString &meetingFolder) const
    {
        return std::ranges::any_of(workspace->recordings().recordingChoices(), [&](const MeetingRecording &recording) {
            return recording.folderPath == meetingFolder;
        });
    }

    // A failed load and a missing entry both come back as nullopt, so the result cannot tell them
    // apart.
    std::optional<RecordingIndexEntry> indexEntry(const QString &meetingFolder) const
    {
        const Result<std::optional<RecordingIndexEntry>> entry =
            workspace->store().recordingIndex().recordingIndexEntry(parsed(meetingFolder));
        // Two layers are unwrapped here: the Result says whether the index could be read, the
        // optional inside it whether the meeting has an entry.
        return entry ? *entry : std::nullopt;
    }

    // For tests that go round the store and overwrite, delete or compare the file itself.
    QString indexFile() const { return QDir(fixture.archive).filePath(RecordingIndexStore::fileName); }

    // nullopt means no notice has been set, which differs from the notice that switching a folder
    // on leaves behind.
    std::optional<QString> notice() const { return workspace->watching().watchedRecordingNotice(); }
};

// Switching a folder on puts this text in both the notice and the status line. A notice that still
// equals it therefore shows that no later pass has announced a discovery.
const QString watchingNotice = QStringLiteral("Watching for completed recordings. Automatic transcription stays off.");

} // namespace

TEST_F(WatchedFolderPollingTest, AMeetingThatArrivesIsReportedOnceByThePassThatFindsItUnchangedAndQuiet)
{
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    arrive(inbox, QStringLiteral("Review"), longAgo());
    watch(inbox);
    // Notifications go on before the first passes, so the silence that follows is owed to the
    // baseline and not to a switch that is off.
    QCoro::waitFor(workspace->watching().setWatchedRecordingNotifications(true, inbox));
    pass();
    pass();
    EXPECT_TRUE(fixture.notifications->posts.isEmpty()) << "what the folder held when watched is known";

    // Dated one second back instead of ten minutes, so this meeting has to become quiet as well as
    // stay unchanged between two passes.
    const QString planning = arrive(inbox, QStringLiteral("Planning"), fixture.now.addSecs(-1));
    pass();
    EXPECT_TRUE(fixture.notifications->posts.isEmpty()) << "a first sighting is never stable";
    EXPECT_FALSE(isListed(planning));

    pass();
    EXPECT_EQ(notice(), QStringLiteral("1 completed recording added to the inbox"));
    EXPECT_NE(workspace->statusAlerts().statusText(), *notice()) << "the notice stays off the status line";
    EXPECT_TRUE(isListed(planning));
    // Kept as a value because the clock moves on with later passes: the check after two more of
    // them compares with this moment and so shows that a known meeting is not dated again.
    const QDateTime discoveredAt = fixture.now;
    const std::optional<RecordingIndexEntry> entry = indexEntry(planning);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->discoveredAt, discoveredAt);
    EXPECT_EQ(entry->sourceRootPath, inbox);
    EXPECT_EQ(entry->notificationSentAt, discoveredAt);
    ASSERT_EQ(fixture.notifications->posts.size(), 1);
    EXPECT_EQ(fixture.notifications->posts[0].recordingID, parsed(planning).recordingID());
    EXPECT_EQ(fixture.notifications->posts[0].sourceRootPath, inbox);
    EXPECT_TRUE(workspace->autoTranscriptionQueue().snapshot().items.isEmpty()) << "the folder only adds to the inbox";
    // The ID joins the known set in the pass that reports the meeting, which is what keeps the
    // next passes, and the relaunch below, from reporting it again.
    EXPECT_TRUE(stored(inbox).knownRecordingIDs.contains(parsed(planning).recordingID()));
    EXPECT_EQ(stored(inbox).lastScanAt, fixture.now);

    pass();
    pass();
    EXPECT_EQ(fixture.notifications->posts.size(), 1);
    EXPECT_EQ(indexEntry(planning)->discoveredAt, discoveredAt);

    // After a relaunch no fingerprints are left: what was reported stays known, and a meeting finished while
    // the application was closed is reported once, at the second pass.
    rebuild(collaborators());
    const QString retro = arrive(inbox, QStringLiteral("Retro"), longAgo());
    pass();
    EXPECT_EQ(fixture.notifications->posts.size(), 1);
    pass();
    ASSERT_EQ(fixture.notifications->posts.size(), 2);
    EXPECT_EQ(fixture.notifications->posts[1].recordingID, parsed(retro).recordingID());
    EXPECT_TRUE(isListed(planning));
    EXPECT_TRUE(isListed(retro));
}

TEST_F(WatchedFolderPollingTest, MeetingsStableInOnePassAreCountedQueuedAndNotifiedOnlyWhileNotificationsAreOn)
{
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    watch(inbox);
    // Set after Kickoff became part of the baseline, so the queue should receive the two later
    // arrivals and not all three meetings.
    workspace->autoTranscriptionQueue().setWatchedRootImportMode(
        WatchedRootImportMode::addAndTranscribe, WhisperModel::fastEnglish, TranscriptionLanguage::english, inbox);
    const QString alpha = arrive(inbox, QStringLiteral("Alpha"), longAgo());
    const QString beta = arrive(inbox, QStringLiteral("Beta"), longAgo());
    pass();
    pass();

    EXPECT_EQ(notice(), QStringLiteral("2 completed recordings added to the inbox"));
    EXPECT_TRUE(indexEntry(alpha) && indexEntry(alpha)->discoveredAt);
    EXPECT_TRUE(indexEntry(beta) && indexEntry(beta)->discoveredAt);
    const QList<AutoTranscriptionQueueItem> items = workspace->autoTranscriptionQueue().snapshot().items;
    ASSERT_EQ(items.size(), 2);
    // A failed item is enough to prove that the meeting was queued. With no model installed
    // nothing is transcribed, and the item keeps the folder it came from as its source.
    for (const AutoTranscriptionQueueItem &item : items) {
        EXPECT_EQ(item.state, AutoTranscriptionQueueState::failed) << "no model is installed";
        EXPECT_EQ(item.statusDetail, QStringLiteral("Fast English is not installed. Install it, then retry."));
        EXPECT_EQ(item.sourceID, inbox);
    }
    EXPECT_TRUE(fixture.notifications->posts.isEmpty()) << "notifications are off";

    // Turning them on afterwards announces nothing the folder already knows; the next arrival is announced.
    QCoro::waitFor(workspace->watching().setWatchedRecordingNotifications(true, inbox));
    pass();
    pass();
    EXPECT_TRUE(fixture.notifications->posts.isEmpty());
    arrive(inbox, QStringLiteral("Gamma"), longAgo());
    arrive(inbox, QStringLiteral("Delta"), longAgo());
    pass();
    pass();
    ASSERT_EQ(fixture.notifications->posts.size(), 1) << "one notification for both";
    EXPECT_EQ(fixture.notifications->posts[0].recordingCount, 2);
    // Alpha and Beta from the first round plus Gamma and Delta make four: the passes in between
    // queued nothing twice, and Kickoff stays out. Queueing went on in the same way with
    // notifications off and on.
    EXPECT_EQ(workspace->autoTranscriptionQueue().snapshot().items.size(), 4);
}

TEST_F(WatchedFolderPollingTest, AFolderThatCannotBeParsedRecordsWhyOnEveryPassWhileTheOthersAreScanned)
{
    // A second folder, watched after the first, shows that a failure in one does not end the pass
    // for the other.
    const QString other = folders.path(QStringLiteral("Other"));
    const QString kickoff = arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    arrive(other, QStringLiteral("Standup"), longAgo());
    watch(inbox);
    watch(other);
    ASSERT_TRUE(isListed(kickoff));

    // The stored source stays behind, so the pass meets a watched path that no longer exists.
    ASSERT_TRUE(QDir(inbox).removeRecursively());
    // Arrives before the first failing pass, so the second failing pass is also its second
    // sighting and has to report it despite the missing inbox.
    const QString retro = arrive(other, QStringLiteral("Retro"), longAgo());
    pass();
    const RecordingSource gone = stored(inbox);
    ASSERT_TRUE(gone.lastError);
    EXPECT_FALSE(gone.lastError->isEmpty());
    EXPECT_EQ(gone.lastScanAt, fixture.now);
    EXPECT_TRUE(gone.isWatching);
    EXPECT_FALSE(isListed(kickoff)) << "a folder that cannot be read contributes nothing to the list";

    pass();
    EXPECT_EQ(stored(inbox).lastScanAt, fixture.now) << "every pass records the failure again";
    EXPECT_EQ(stored(other).lastError, std::nullopt);
    EXPECT_TRUE(isListed(retro));
    EXPECT_EQ(notice(), QStringLiteral("1 completed recording added to the inbox"));

    // A folder that exists but holds no meeting yet says so, until one arrives.
    ASSERT_TRUE(QDir().mkpath(inbox));
    pass();
    EXPECT_EQ(stored(inbox).lastError, QStringLiteral("No supported recording files were found in that folder."));
    // One pass is enough to clear the error, since a successful parse clears it; the meeting
    // itself would need a second sighting before it is reported.
    arrive(inbox, QStringLiteral("Planning"), longAgo());
    pass();
    EXPECT_EQ(stored(inbox).lastError, std::nullopt);
}

// A change of the folder's watching while its scan waits for the worker comes after what the scan read: the
// scan's findings must not overwrite it.
TEST_F(WatchedFolderPollingTest, AScanUnderWayWhenTheFolderWatchingChangesWritesNothingBack)
{
    // Each round uses a folder of its own. Switching off comes first, so its folder is no longer
    // watched while the second round runs its passes.
    for (const bool watchingAfter : {false, true}) {
        SCOPED_TRACE(watchingAfter ? "turned on again" : "turned off");
        const QString folder = folders.path(watchingAfter ? QStringLiteral("Again") : QStringLiteral("Off"));
        const QString kickoff = arrive(folder, QStringLiteral("Kickoff"), longAgo());
        watch(folder);
        const QString planning = arrive(folder, QStringLiteral("Planning"), longAgo());
        // The first sighting of Planning. The held scan below is then the second one, which would
        // report the meeting if its findings were accepted; without this pass the test would prove
        // nothing.
        pass();

        // Keeps the scan waiting on the utility workers. The switch below completes while they are
        // held, so it overtakes the scan.
        std::optional<HeldWorkers> scans(std::in_place, BackgroundPriority::utility);
        fixture.now = fixture.now.addSecs(4);
        QCoro::Task<> stillScanning = workspace->watching().scanWatchedRecordingSourcesNow();
        QCoro::waitFor(workspace->recordingImport().setWatching(watchingAfter, folder));
        scans.reset();
        QCoro::waitFor(std::move(stillScanning));

        const RecordingSource source = stored(folder);
        EXPECT_EQ(source.isWatching, watchingAfter);
        // The rounds end with different notices, so the check names the one text that neither may
        // show.
        EXPECT_NE(notice(), QStringLiteral("1 completed recording added to the inbox"));
        // Planning may have an index entry without having been discovered, so the date is what
        // counts.
        EXPECT_FALSE(indexEntry(planning) && indexEntry(planning)->discoveredAt) << "nothing was reported";
        if (watchingAfter) {
            EXPECT_EQ(source.knownRecordingIDs,
                      (QSet<QString>{parsed(kickoff).recordingID(), parsed(planning).recordingID()}))
                << "the new baseline stands";
            pass();
            pass();
            EXPECT_FALSE(indexEntry(planning)->discoveredAt) << "part of the baseline, never reported";
        } else {
            // Switching off discards the baseline and the scan time; a late write from the scan
            // would bring them back.
            EXPECT_TRUE(source.knownRecordingIDs.isEmpty());
            EXPECT_TRUE(source.knownRecordingSignatures.isEmpty());
            EXPECT_EQ(source.lastScanAt, std::nullopt);
        }
    }
}

TEST_F(WatchedFolderPollingTest, AFolderWhoseWatchingChangedWhileAnEarlierFolderWasScannedIsScannedAsItIsNow)
{
    const QString alpha = folders.path(QStringLiteral("Alpha"));
    const QString beta = folders.path(QStringLiteral("Beta"));
    arrive(alpha, QStringLiteral("Kickoff"), longAgo());
    arrive(beta, QStringLiteral("Review"), longAgo());
    watch(alpha);
    watch(beta);
    // Arrives after Beta's first baseline and is sighted once by the next pass, so a scan that
    // used Beta's old state would now report it.
    const QString planning = arrive(beta, QStringLiteral("Planning"), longAgo());
    pass();

    std::optional<HeldWorkers> scans(std::in_place, BackgroundPriority::utility);
    fixture.now = fixture.now.addSecs(4);
    QCoro::Task<> scanningAlpha = workspace->watching().scanWatchedRecordingSourcesNow();
    // Beta is already watched; switching it on again takes a new baseline, which now includes
    // Planning, while the pass is still held at Alpha.
    QCoro::waitFor(workspace->recordingImport().setWatching(true, beta));
    // Tells the two writers apart. If the pass starts at T+4, the switch can stamp Beta with T+4
    // at the latest, so a last scan at T+5 can come only from the pass reaching Beta after the
    // workers are released.
    fixture.now = fixture.now.addSecs(1);
    scans.reset();
    QCoro::waitFor(std::move(scanningAlpha));

    EXPECT_EQ(stored(beta).lastScanAt, fixture.now) << "scanned later in the same pass";
    EXPECT_EQ(notice(), watchingNotice);
    EXPECT_FALSE(indexEntry(planning) && indexEntry(planning)->discoveredAt) << "part of the new baseline";
}

TEST_F(WatchedFolderPollingTest, APassThatBeganBeforeAForgetDoesNotListTheForgottenFoldersAgain)
{
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    watch(inbox);
    // The forget comes after the pass has read the folders for its reload.
    QMetaObject::Connection forgetting;
    // Disconnects before it acts, so it runs once even if the forget emits the same signal again.
    // The connection is declared outside because the lambda needs it by reference before connect()
    // has returned it.
    const auto forget = [&] {
        QObject::disconnect(forgetting);
        workspace->recordingImport().forgetRecordingSources();
    };
    forgetting = QObject::connect(&workspace->recordings(), &RecordingsController::recordingSourcesChanged,
                                  &workspace->recordings(), forget);
    pass();

    EXPECT_TRUE(workspace->recordings().recordingChoices().isEmpty());
    EXPECT_TRUE(workspace->recordings().recordingSources().isEmpty());
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("No recording loaded"));
}

TEST_F(WatchedFolderPollingTest, APassThatBeganBeforeAnImportDoesNotOverwriteTheImportsList)
{
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    const QString other = folders.path(QStringLiteral("Other"));
    const QString retro = arrive(other, QStringLiteral("Retro"), longAgo());
    watch(inbox);
    // The import starts after the pass has read the folders for its reload, and ends before that reload does.
    std::optional<HeldWorkers> reloads;
    QMetaObject::Connection importing;
    const auto import = [&] {
        QObject::disconnect(importing);
        // Taken inside the signal, when the scan itself is over, so that the reload which follows
        // has to wait. Holding the workers from the start would stop the scan and the signal would
        // not come.
        reloads.emplace(BackgroundPriority::utility);
        workspace->recordingImport().importFolderInBackground(other);
    };
    importing = QObject::connect(&workspace->recordings(), &RecordingsController::recordingSourcesChanged,
                                 &workspace->recordings(), import);
    fixture.now = fixture.now.addSecs(4);
    QCoro::Task<> stillReloading = workspace->watching().scanWatchedRecordingSourcesNow();
    // Both conditions are needed: before the signal no import is running either, so
    // `!isImporting()` alone would be true at once.
    ASSERT_TRUE(waitUntil([&] { return reloads && !workspace->recordings().isImporting(); }));
    // Shows that the import put Retro in the list; the same check after the reload shows that the
    // older folder list did not take it out again.
    ASSERT_TRUE(isListed(retro));
    reloads.reset();
    QCoro::waitFor(std::move(stillReloading));

    EXPECT_TRUE(isListed(retro));
}

TEST_F(WatchedFolderPollingTest, TheNoticeCountsOnlyTheDiscoveriesThatWereRecorded)
{
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    watch(inbox);
    const QString charlie = arrive(inbox, QStringLiteral("Charlie"), longAgo());
    const QString delta = arrive(inbox, QStringLiteral("Delta"), longAgo());
    pass();

    // A newer version keeps Delta's status: this version may not record its discovery.
    RecordingIndexEntry newer;
    // One above the current schema stands for any later version.
    newer.schemaVersion = RecordingIndexEntry::currentSchemaVersion + 1;
    newer.recordingID = parsed(delta).recordingID();
    newer.folderPath = delta;
    newer.folderName = QStringLiteral("Delta");
    newer.importedAt = newer.updatedAt = longAgo();
    // The whole index is loaded and written back with one entry added, so the other meetings keep
    // theirs and Delta is the single obstacle.
    Result<RecordingIndex> index = workspace->store().recordingIndex().loadRecordingIndex();
    ASSERT_TRUE(index);
    index->insert(newer.recordingID, newer);
    ASSERT_TRUE(writeFileAtomically(indexFile(), QJsonDocument(recordingIndexToJson(*index)).toJson()));
    pass();

    EXPECT_EQ(notice(), QStringLiteral("1 completed recording added to the inbox"));
    EXPECT_TRUE(isListed(charlie));
    EXPECT_FALSE(isListed(delta));
    const RecordingSource source = stored(inbox);
    EXPECT_TRUE(source.knownRecordingIDs.contains(parsed(charlie).recordingID()));
    EXPECT_FALSE(source.knownRecordingIDs.contains(parsed(delta).recordingID())) << "offered again next pass";
    EXPECT_EQ(source.lastError, QStringLiteral("The status of “Delta” was stored by a newer version of Quorvane, "
                                               "so this version leaves it unchanged."));

    // An index that cannot be read records no discovery at all, and no notice claims one.
    const QString echo = arrive(inbox, QStringLiteral("Echo"), longAgo());
    // Echo's first sighting happens while the index is still readable, so the next pass is the one
    // that would report it.
    pass();
    ASSERT_TRUE(writeFileAtomically(indexFile(), "not an index"));
    // Created after the earlier notices, so it counts what the pass over the unreadable index
    // emits and nothing before it.
    QSignalSpy notices(&workspace->watching(), &RecordingWatchController::watchedRecordingNoticeChanged);
    pass();
    EXPECT_EQ(notices.count(), 0);
    EXPECT_FALSE(isListed(echo));
    // A missing index counts as empty, not as unreadable. Removing it also removes Delta's newer
    // entry, so Delta can be recorded now together with Echo, which makes two.
    ASSERT_TRUE(QFile::remove(indexFile()));
    pass();
    EXPECT_EQ(notice(), QStringLiteral("2 completed recordings added to the inbox")) << "Delta and Echo";
    EXPECT_TRUE(isListed(delta));
    EXPECT_TRUE(isListed(echo));
}

TEST_F(WatchedFolderPollingTest, WatchingAFolderThatCannotBeReadKeepsWhatItKnewInsteadOfAnEmptyBaseline)
{
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    arrive(inbox, QStringLiteral("Review"), longAgo());
    watch(inbox);
    const RecordingSource before = stored(inbox);
    ASSERT_EQ(before.knownRecordingIDs.size(), 2);

    const QString away = inbox + QStringLiteral(" (moved)");
    // Renamed, not deleted, so the same meetings can come back unchanged at the same path.
    ASSERT_TRUE(QDir().rename(inbox, away));
    // Switching on again normally takes a new baseline. An empty one here would make Kickoff and
    // Review look new as soon as the folder returned.
    QCoro::waitFor(workspace->recordingImport().setWatching(true, inbox));
    const RecordingSource unreadable = stored(inbox);
    EXPECT_TRUE(unreadable.isWatching);
    EXPECT_EQ(unreadable.knownRecordingIDs, before.knownRecordingIDs);
    EXPECT_EQ(unreadable.knownRecordingSignatures, before.knownRecordingSignatures);
    ASSERT_TRUE(unreadable.lastError);
    EXPECT_FALSE(unreadable.lastError->isEmpty());
    EXPECT_EQ(workspace->statusAlerts().statusText(), watchingNotice);

    ASSERT_TRUE(QDir().rename(away, inbox));
    // Two passes are what a report takes, so a lost baseline would show in the notice by the end
    // of the second.
    pass();
    pass();
    EXPECT_EQ(notice(), watchingNotice) << "the meetings it held before are not new";
    EXPECT_EQ(stored(inbox).lastError, std::nullopt);
}

// Every pass reloads the list; while nothing changes, that must not rewrite the index every four seconds.
TEST_F(WatchedFolderPollingTest, PassesInWhichNothingChangedLeaveTheRecordingIndexFileAlone)
{
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    arrive(inbox, QStringLiteral("Review"), longAgo());
    watch(inbox);
    pass();
    // Taken after one pass, so whatever that pass still had to write is not held against the two
    // that follow.
    const std::optional<QString> written = fileIdentity(indexFile());
    ASSERT_TRUE(written);

    pass();
    pass();
    EXPECT_EQ(fileIdentity(indexFile()), written);
}

TEST_F(WatchedFolderPollingTest, APassAskedForWhileOneRunsIsDropped)
{
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    watch(inbox);
    // The baseline already set a scan time, so the check during the hold compares with this value
    // and not with nullopt.
    const std::optional<QDateTime> watchedAt = stored(inbox).lastScanAt;

    std::optional<HeldWorkers> scans(std::in_place, BackgroundPriority::utility);
    fixture.now = fixture.now.addSecs(4);
    QCoro::Task<> running = workspace->watching().scanWatchedRecordingSourcesNow();
    QCoro::Task<> dropped = workspace->watching().scanWatchedRecordingSourcesNow();
    EXPECT_FALSE(running.isReady());
    // The second request completes at once instead of queueing behind the first, so there is
    // nothing to wait for later.
    EXPECT_TRUE(dropped.isReady());
    EXPECT_EQ(stored(inbox).lastScanAt, watchedAt);
    scans.reset();
    QCoro::waitFor(std::move(running));
    EXPECT_EQ(stored(inbox).lastScanAt, fixture.now);
}

TEST_F(WatchedFolderPollingTest, TheLoopScansAgainAfterEachIntervalWhileAFolderIsWatched)
{
    // Stands in for the four seconds, so the test can wait for real timer turns.
    constexpr std::chrono::milliseconds interval(10);
    WorkspaceCollaborators quick = collaborators();
    quick.watchInterval = interval;
    rebuild(std::move(quick));
    const QString kickoff = arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    // Imported but not watched, so restartIfNeeded() has no folder to start a loop for.
    importAndWait(inbox);
    workspace->watching().restartIfNeeded();
    fixture.now = fixture.now.addSecs(4);
    // A timer of the same interval started after the loop's fires after it, and the pass a loop would then
    // start is over once the background work is.
    QTimer later;
    later.setSingleShot(true);
    QSignalSpy fired(&later, &QTimer::timeout);
    later.start(interval);
    ASSERT_TRUE(fired.wait(10000));
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(stored(inbox).lastScanAt, std::nullopt) << "no loop while no folder is watched";

    QCoro::waitFor(workspace->recordingImport().setWatching(true, inbox));
    const QString planning = arrive(inbox, QStringLiteral("Planning"), longAgo());
    // The first turn shows that the loop started, the second that it goes on. The clock moves only
    // here, so a last scan equal to it means a scan has run since the step.
    for (int turn = 0; turn < 2; ++turn) {
        fixture.now = fixture.now.addSecs(4);
        ASSERT_TRUE(waitUntil([&] { return stored(inbox).lastScanAt == fixture.now; })) << "turn " << turn;
    }
    // Waited for separately, as the scan time can be stored before the list is reloaded.
    ASSERT_TRUE(waitUntil([&] { return isListed(planning); }));
    EXPECT_TRUE(isListed(kickoff));
}

TEST_F(WatchedFolderPollingTest, DestroyingTheViewModelDuringAScanWritesNothingAfterwards)
{
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    watch(inbox);
    QCoro::waitFor(workspace->watching().setWatchedRecordingNotifications(true, inbox));
    arrive(inbox, QStringLiteral("Planning"), longAgo());
    // The first sighting of Planning, so the scan left behind below is the one that would report
    // it, write the index and post a notification.
    pass();
    const RecordingSource before = stored(inbox);
    const QByteArray index = readFileContents(indexFile()).value_or(QByteArray());

    {
        // Declared before the task, so at the end of the block the task is destroyed first and the
        // workers are released last. The scan then runs with its workspace already gone.
        HeldWorkers scans(BackgroundPriority::utility);
        fixture.now = fixture.now.addSecs(4);
        QCoro::Task<> orphaned = workspace->watching().scanWatchedRecordingSourcesNow();
        workspace.reset();
    }
    // Waits for the worker and then lets the event loop run, so a late result has had its chance
    // to write before the comparisons.
    backgroundThreadPool(BackgroundPriority::utility)->waitForDone();
    settle();

    EXPECT_EQ(stored(inbox), before);
    EXPECT_EQ(readFileContents(indexFile()).value_or(QByteArray()), index);
    EXPECT_TRUE(fixture.notifications->posts.isEmpty());
}

// The loop comes every four seconds: what it finds goes to its notice, never over a line another operation
// wrote or a sidebar the user hid.
TEST_F(WatchedFolderPollingTest, APassLeavesTheStatusLineAndAHiddenSidebarAsTheyAre)
{
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    arrive(inbox, QStringLiteral("Review"), longAgo());
    watch(inbox);
    workspace->navigation().setSidebarVisible(false);
    // The switch left this line. It has to be in place before the passes for the later check to
    // show that they did not replace it.
    ASSERT_EQ(workspace->statusAlerts().statusText(), watchingNotice);
    ASSERT_EQ(workspace->recordings().recording(), std::nullopt) << "the list is shown, as after a reload";

    const QString planning = arrive(inbox, QStringLiteral("Planning"), longAgo());
    pass();
    pass();

    EXPECT_TRUE(isListed(planning));
    EXPECT_EQ(notice(), QStringLiteral("1 completed recording added to the inbox"));
    EXPECT_EQ(workspace->statusAlerts().statusText(), watchingNotice);
    EXPECT_FALSE(workspace->navigation().isSidebarVisible());
}

// A folder stored as watched that no switch and no pass has looked at (no last scan) starts from what it
// holds: its first pass lists those meetings and reports none of them.
TEST_F(WatchedFolderPollingTest, TheFirstPassOverAFolderWatchedWithoutABaselineTakesOneAndReportsNothing)
{
    const QString kickoff = arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    const QString review = arrive(inbox, QStringLiteral("Review"), longAgo());
    sourceStore().add(inbox);
    // Edited in the store, because setWatching() would take the baseline itself and leave a last
    // scan time. The rebuild then starts from this stored state.
    RecordingSource watched = stored(inbox);
    watched.isWatching = true;
    watched.notificationsEnabled = true;
    sourceStore().update(watched);
    rebuild(collaborators());

    pass();
    pass();
    EXPECT_TRUE(fixture.notifications->posts.isEmpty());
    // No switch was used, so not even the usual watching notice is there.
    EXPECT_EQ(notice(), std::nullopt);
    EXPECT_TRUE(isListed(kickoff));
    EXPECT_TRUE(isListed(review));
    EXPECT_EQ(stored(inbox).knownRecordingIDs,
              (QSet<QString>{parsed(kickoff).recordingID(), parsed(review).recordingID()}));
    EXPECT_FALSE(indexEntry(kickoff) && indexEntry(kickoff)->discoveredAt) << "never reported";

    // From then on it reports what arrives, one notification for all that one pass found.
    const QString alpha = arrive(inbox, QStringLiteral("Alpha"), longAgo());
    const QString beta = arrive(inbox, QStringLiteral("Beta"), longAgo());
    const QString gamma = arrive(inbox, QStringLiteral("Gamma"), longAgo());
    pass();
    pass();
    EXPECT_EQ(notice(), QStringLiteral("3 completed recordings added to the inbox"));
    ASSERT_EQ(fixture.notifications->posts.size(), 1);
    EXPECT_EQ(fixture.notifications->posts[0].recordingCount, 3);
    EXPECT_EQ(fixture.notifications->posts[0].recordingID, parsed(alpha).recordingID()) << "the folder's first";
    for (const QString &meeting : {alpha, beta, gamma}) {
        ASSERT_TRUE(indexEntry(meeting));
        // The pass that reported the three was the last to move the clock, so all of them carry
        // the present time.
        EXPECT_EQ(indexEntry(meeting)->discoveredAt, fixture.now);
        EXPECT_EQ(indexEntry(meeting)->notificationSentAt, fixture.now);
        EXPECT_TRUE(isListed(meeting));
    }
}

// Forgetting the folders empties the per-folder numbers; one handed out again afterwards would make a switch or
// a pass from before the forget look current.
TEST_F(WatchedFolderPollingTest, ASwitchStartedBeforeAForgetIsDroppedAfterTheFolderIsWatchedAgain)
{
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    importAndWait(inbox);
    QStringList notices;
    QObject::connect(&workspace->watching(), &RecordingWatchController::watchedRecordingNoticeChanged, &workspace->watching(),
                     [&] { notices.append(workspace->watching().watchedRecordingNotice().value_or(QString())); });

    // Holds the workers of the default priority, where the switch parses the folder, and not the
    // utility ones the scans use.
    std::optional<HeldWorkers> parses(std::in_place);
    QCoro::Task<> watchingOn = workspace->recordingImport().setWatching(true, inbox);
    workspace->recordingImport().forgetRecordingSources();
    sourceStore().add(inbox);
    // Say numbers started over after a forget: the first switch would hold 1, and this one would
    // get 1 as well. The older switch would then pass for the current one and turn watching on
    // again.
    QCoro::Task<> watchingOff = workspace->recordingImport().setWatching(false, inbox);
    parses.reset();
    QCoro::waitFor(std::move(watchingOn));
    QCoro::waitFor(std::move(watchingOff));

    // Comparing the whole list catches a notice that the dropped switch might have set and the
    // later one replaced.
    EXPECT_EQ(notices, QStringList{QStringLiteral("Watching stopped. Imported recordings remain available.")});
    EXPECT_FALSE(stored(inbox).isWatching);
}

TEST_F(WatchedFolderPollingTest, APassAskedForBeforeAForgetRecordsNothingAfterTheFolderIsWatchedAgain)
{
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    watch(inbox);
    const QString planning = arrive(inbox, QStringLiteral("Planning"), longAgo());
    // Planning is sighted once here, so the held pass would report it if it still counted as
    // current.
    pass();

    std::optional<HeldWorkers> scans(std::in_place, BackgroundPriority::utility);
    fixture.now = fixture.now.addSecs(4);
    QCoro::Task<> checking = workspace->watching().scanWatchedRecordingSourcesNow();
    workspace->recordingImport().forgetRecordingSources();
    watch(inbox);
    // Taken while the old pass is still held, so comparing the complete source later reveals
    // anything that pass wrote to it.
    const RecordingSource rewatched = stored(inbox);
    scans.reset();
    QCoro::waitFor(std::move(checking));

    EXPECT_EQ(stored(inbox), rewatched) << "the new baseline stands";
    EXPECT_EQ(notice(), watchingNotice);
    EXPECT_FALSE(indexEntry(planning) && indexEntry(planning)->discoveredAt) << "part of the new baseline";
}
