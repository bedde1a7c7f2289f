/*
 * Switches watching and notifications on and off for one imported inbox folder, and after each
 * switch compares the stored source, the notice and the status text. The tests import the folder
 * first, because both settings belong to a remembered source. Recordings then arrive and scan
 * passes run to show what counts as new. Two tests overlap a pair of switches by keeping the first
 * one unfinished while the second is made, and the last test shows that a forgotten folder is left
 * alone.
 */
#include "FakeRecordingNotifications.h"
#include "WatchedInboxTest.h"
#include "services/RecordingSourceStore.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/RecordingsController.h"
#include "workspace/StatusAlertsController.h"

#include <QPromise>
#include <QSignalSpy>

#include <qcoro/qcorotask.h>

namespace {

class WatchSettingsTest : public WatchedInboxTest {
protected:
    // Ten minutes before the fixture's clock, which the tests compare against instead of the real
    // time.
    QDateTime longAgo() const { return fixture.now.addSecs(-600); }

    QStringList listedNames() const { return folderNames(workspace->recordings().userRecordingChoices()); }
};

// These texts are expected word for word, both as the watch controller's notice and as the status
// text.
const QString watchingOnNotice =
    QStringLiteral("Watching for completed recordings. Automatic transcription stays off.");
const QString watchingOffNotice = QStringLiteral("Watching stopped. Imported recordings remain available.");
const QString notificationsOffNotice = QStringLiteral("Notifications disabled. Folder discovery remains unchanged.");
const QString notificationsOnNotice = QStringLiteral("Notifications enabled for newly discovered recordings.");
const QString notificationsRefusedNotice =
    QStringLiteral("Notifications remain off. Folder discovery will continue normally.");

} // namespace

TEST_F(WatchSettingsTest, TurningWatchingOnKnowsWhatTheFolderHoldsAndReportsOnlyWhatArrivesLater)
{
    // The IDs are gathered as the folders are made, independently of the import, so the baseline
    // stored later is compared with what is really in the inbox.
    QSet<QString> held;
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                                QStringLiteral("E")})
        held.insert(parsed(arrive(inbox, name, longAgo())).recordingID());
    importAndWait(inbox);
    // Automatic transcription and notifications are both set up before watching starts. Without
    // that, the empty queue and the missing posts further down would prove nothing about the
    // baseline.
    workspace->autoTranscriptionQueue().setWatchedRootImportMode(
        WatchedRootImportMode::addAndTranscribe, WhisperModel::fastEnglish, TranscriptionLanguage::english, inbox);
    QCoro::waitFor(workspace->watching().setWatchedRecordingNotifications(true, inbox));

    QCoro::waitFor(workspace->recordingImport().setWatching(true, inbox));
    const RecordingSource watched = stored(inbox);
    EXPECT_TRUE(watched.isWatching);
    EXPECT_EQ(watched.knownRecordingIDs, held);
    EXPECT_EQ(watched.knownRecordingSignatures.size(), 5);
    EXPECT_EQ(watched.lastScanAt, fixture.now);
    EXPECT_EQ(workspace->watching().watchedRecordingNotice(), watchingOnNotice) << "whatever the import mode";
    EXPECT_EQ(workspace->statusAlerts().statusText(), watchingOnNotice);
    EXPECT_EQ(workspace->recordings().recordingSources(), sourceStore().sources());
    EXPECT_EQ(listedNames().size(), 5);
    // Two passes over an unchanged folder must stay silent: the five recordings belong to the
    // baseline, so none is posted or queued.
    pass();
    pass();
    EXPECT_TRUE(fixture.notifications->posts.isEmpty());
    EXPECT_TRUE(workspace->autoTranscriptionQueue().snapshot().items.isEmpty());

    arrive(inbox, QStringLiteral("F"), longAgo());
    pass();
    pass();
    // One post after two passes means F was announced once and not again by the second pass, and
    // the five older recordings still were not announced.
    EXPECT_EQ(fixture.notifications->posts.size(), 1);
    EXPECT_EQ(listedNames().size(), 6);

    // Turning it off forgets what it knew; the folder lists all it holds, as an imported folder does.
    QCoro::waitFor(workspace->recordingImport().setWatching(false, inbox));
    const RecordingSource unwatched = stored(inbox);
    EXPECT_FALSE(unwatched.isWatching);
    EXPECT_TRUE(unwatched.knownRecordingIDs.isEmpty());
    EXPECT_TRUE(unwatched.knownRecordingSignatures.isEmpty());
    EXPECT_EQ(unwatched.lastScanAt, std::nullopt);
    EXPECT_EQ(workspace->statusAlerts().statusText(), watchingOffNotice);
    // G arrives while nothing is watching. Reloading the sources still lists it, which makes
    // seven: the first five, F and G.
    arrive(inbox, QStringLiteral("G"), longAgo());
    QCoro::waitFor(workspace->recordingImport().loadRememberedRecordingSourcesInBackground(false));
    EXPECT_EQ(listedNames().size(), 7);

    // A meeting that arrived while watching was off is part of the next baseline.
    QCoro::waitFor(workspace->recordingImport().setWatching(true, inbox));
    pass();
    pass();
    // The count is still the one post for F, so G was taken into the new baseline without being
    // announced.
    EXPECT_EQ(fixture.notifications->posts.size(), 1);
}

TEST_F(WatchSettingsTest, OfQuickFlipsOfTheWatchSwitchOnlyTheLastTakesEffect)
{
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    importAndWait(inbox);
    QSignalSpy notices(&workspace->watching(), &RecordingWatchController::watchedRecordingNoticeChanged);

    // Holding the workers keeps the first switch from finishing before the second is made. The
    // optional lets the hold end in the middle of the test, through reset.
    std::optional<HeldWorkers> parses(std::in_place);
    // A QCoro task starts running when it is called, not when it is waited for, so both switches
    // are under way before the workers are released.
    QCoro::Task<> on = workspace->recordingImport().setWatching(true, inbox);
    QCoro::Task<> off = workspace->recordingImport().setWatching(false, inbox);
    parses.reset();
    QCoro::waitFor(std::move(on));
    QCoro::waitFor(std::move(off));

    EXPECT_FALSE(stored(inbox).isWatching);
    // A single notice shows that the overtaken switch ended silently; had both taken effect, the
    // text for watching on would have been announced too.
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(workspace->watching().watchedRecordingNotice(), watchingOffNotice);
    EXPECT_EQ(workspace->statusAlerts().statusText(), watchingOffNotice);
}

TEST_F(WatchSettingsTest, TheNotificationSwitchAsksForPermissionOnlyToTurnItOn)
{
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    importAndWait(inbox);
    // The permission is the answer the fake gives, while enabled, notice and requests are the
    // expected outcome. Wanted and enabled differ when permission is refused or the request fails.
    struct Case {
        const char *name;
        bool wanted;
        Result<bool> permission;
        bool enabled;
        QString notice;
        int requests;
    };
    // The first case would be granted permission if it asked, so its zero requests show that
    // turning off does not depend on the answer.
    const QList<Case> cases = {
        {"off", false, true, false, notificationsOffNotice, 0},
        {"granted", true, true, true, notificationsOnNotice, 1},
        {"refused", true, false, false, notificationsRefusedNotice, 1},
        {"request failed", true, std::unexpected(Error::failure(QStringLiteral("no server"))), false,
         notificationsRefusedNotice, 1},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        fixture.notifications->permission = test.permission;
        fixture.notifications->permissionRequests = 0;
        // Each case starts from the opposite of its expected setting, so a switch that stores
        // nothing fails the test. In the refused case, for example, notifications start on and
        // must end up off.
        sourceStore().setNotificationsEnabled(!test.enabled, inbox);
        QCoro::waitFor(workspace->watching().setWatchedRecordingNotifications(test.wanted, inbox));
        EXPECT_EQ(stored(inbox).notificationsEnabled, test.enabled);
        EXPECT_EQ(workspace->watching().watchedRecordingNotice(), test.notice);
        EXPECT_EQ(workspace->statusAlerts().statusText(), test.notice);
        EXPECT_EQ(workspace->recordings().recordingSources(), sourceStore().sources());
        EXPECT_EQ(fixture.notifications->permissionRequests, test.requests);
        // A failed request is treated like a refusal: it gives the same notice and leaves no error
        // message, even though the answer carried an error.
        EXPECT_EQ(workspace->statusAlerts().errorMessage(), std::nullopt);
        EXPECT_FALSE(stored(inbox).isWatching) << "independent of watching";
    }
}

TEST_F(WatchSettingsTest, APermissionAnswerThatArrivesAfterALaterFlipDoesNotUndoIt)
{
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    importAndWait(inbox);
    // The promise is started but has no result yet, so a request waiting on its future stays open
    // until the test answers it.
    QPromise<Result<bool>> answer;
    answer.start();
    fixture.notifications->heldPermission = answer.future();

    QCoro::Task<> turningOn = workspace->watching().setWatchedRecordingNotifications(true, inbox);
    fixture.notifications->heldPermission.reset();
    QCoro::waitFor(workspace->watching().setWatchedRecordingNotifications(false, inbox));
    // Permission is granted only after turning off has completed. If the late answer were still
    // applied, the setting would be on and the notice would be the one for enabled notifications.
    answer.addResult(true);
    answer.finish();
    QCoro::waitFor(std::move(turningOn));

    EXPECT_FALSE(stored(inbox).notificationsEnabled);
    EXPECT_EQ(workspace->statusAlerts().statusText(), notificationsOffNotice);
    EXPECT_EQ(workspace->watching().watchedRecordingNotice(), notificationsOffNotice);
}

TEST_F(WatchSettingsTest, AFolderThatIsNoLongerRememberedChangesNothingAndSaysNothing)
{
    arrive(inbox, QStringLiteral("Kickoff"), longAgo());
    importAndWait(inbox);
    workspace->recordingImport().forgetRecordingSources();
    // Read after the forgetting, so that a status text set by that step is not mistaken for one
    // set by the switches below.
    const QString status = workspace->statusAlerts().statusText();

    QCoro::waitFor(workspace->recordingImport().setWatching(true, inbox));
    QCoro::waitFor(workspace->watching().setWatchedRecordingNotifications(true, inbox));

    EXPECT_TRUE(sourceStore().sources().isEmpty());
    EXPECT_EQ(workspace->watching().watchedRecordingNotice(), std::nullopt);
    EXPECT_EQ(workspace->statusAlerts().statusText(), status);
    // Permission was not requested although notifications were wanted, so a folder that is not
    // remembered never leads to a question for the user.
    EXPECT_EQ(fixture.notifications->permissionRequests, 0);
}
