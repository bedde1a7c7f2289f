/*
 * Tests how the inbox filter narrows the list of recordings and how a notification opens the
 * recording it names. Each test makes meeting folders on disk and brings them in by one of two
 * routes: importing their parent folder, which lists them before the test goes on, or remembering
 * them in the source store, which leaves the listing to a later load. Results are then read back
 * through the recordings controller, the status line and the list itself.
 */
#include "EventLoopWaiting.h"
#include "MediaFixtures.h"
#include "RecordingImporting.h"
#include "RecordingListTest.h"
#include "TranscriptBuilders.h"
#include "services/RecordingSourceStore.h"
#include "services/SampleArchiveProvider.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingInboxFilter.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingsController.h"
#include "workspace/StatusAlertsController.h"

#include <qcoro/qcorotask.h>

namespace {

class WorkspaceInboxTest : public RecordingListTest {
protected:
    // Builds a new store on each call. Sources added through separate calls still add up, because
    // they are kept in the fixture's settings and not in the store object.
    RecordingSourceStore sourceStore() { return RecordingSourceStore(fixture.whisper.settings); }

    // The name must be in the list. Only folder names are compared, so of two recordings with the
    // same name the first listed is returned.
    const MeetingRecording &listed(const QString &folderName) const
    {
        const QList<MeetingRecording> &choices = workspace->recordings().recordingChoices();
        const auto found = std::ranges::find(choices, folderName, &MeetingRecording::folderName);
        EXPECT_NE(found, choices.end()) << folderName.toStdString();
        return *found;
    }
};

} // namespace

TEST_F(WorkspaceInboxTest, EachFilterShowsItsRecordingsAndOnlyAllShowsTheSample)
{
    const MeetingRecording sample = installSample();
    // The sample has a transcript too, so its absence under the saved filter comes from being the
    // sample and not from lacking one.
    ASSERT_TRUE(workspace->store().transcripts().saveSample(SampleArchiveProvider(fixture.archive).transcript(sample, fixture.now)));
    folders.meeting(QStringLiteral("Inbox/Plain"), at(9));
    saveTranscript(parsed(folders.meeting(QStringLiteral("Inbox/Saved"), at(10))));
    folders.meeting(QStringLiteral("Inbox/Running"), at(11));
    // Only a chat log: nothing to transcribe.
    writeTextFile(folders.path(QStringLiteral("Inbox/Silent/chat.txt")), "09:00 From Alice to Everyone: hello");
    // Set after the chat file is written, since creating a file changes its folder's modification
    // time. The hour 12 puts Silent ahead of Running (11), Saved (10) and Plain (9).
    ASSERT_TRUE(setModificationTime(folders.path(QStringLiteral("Inbox/Silent")), at(12)));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    workspace->recordings().saveStatus(RecordingStatus::inProgress, listed(QStringLiteral("Running")), std::nullopt);

    const struct {
        RecordingInboxFilter filter;
        QStringList listed;
    } filters[] = {
        {RecordingInboxFilter::all,
         {QStringLiteral("Product Planning"), QStringLiteral("Silent"), QStringLiteral("Running"),
          QStringLiteral("Saved"), QStringLiteral("Plain")}},
        {RecordingInboxFilter::newAndPending, {QStringLiteral("Running"), QStringLiteral("Plain")}},
        {RecordingInboxFilter::saved, {QStringLiteral("Saved")}},
        {RecordingInboxFilter::needsAttention, {QStringLiteral("Silent")}},
    };
    for (const auto &[filter, expected] : filters) {
        workspace->recordings().setInboxFilter(filter);
        EXPECT_EQ(folderNames(workspace->recordings().filteredRecordingChoices()), expected)
            << toStoredName(filter).toStdString();
    }
    // The last filter set still shows a single recording, so a count of 2 has to come from the
    // whole list.
    EXPECT_EQ(workspace->recordings().newAndPendingRecordingCount(), 2);
}

TEST_F(WorkspaceInboxTest, ANotificationForAListedRecordingOpensItWhateverTheFilter)
{
    folders.meeting(QStringLiteral("Inbox/Monday"), at(9));
    folders.meeting(QStringLiteral("Inbox/Tuesday"), at(10));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    workspace->recordings().setInboxFilter(RecordingInboxFilter::saved);
    // Neither recording has a transcript, so both are hidden; otherwise the opening below would
    // prove nothing about filters.
    ASSERT_TRUE(workspace->recordings().filteredRecordingChoices().isEmpty());

    workspace->recordingImport().openRecordingNotification(listed(QStringLiteral("Monday")).recordingID());

    ASSERT_TRUE(workspace->recordings().recording());
    EXPECT_EQ(workspace->recordings().recording()->folderName, QStringLiteral("Monday"));
    EXPECT_EQ(workspace->recordings().inboxFilter(), RecordingInboxFilter::saved);
}

TEST_F(WorkspaceInboxTest, ANotificationClickedBeforeTheListIsLoadedOpensItsRecordingOnceListed)
{
    const QString standup = folders.meeting(QStringLiteral("Standup"), at(9));
    folders.meeting(QStringLiteral("Retro"), at(10));
    sourceStore().add(standup);
    sourceStore().add(folders.path(QStringLiteral("Retro")));

    // The list can't supply the ID yet, so it is taken from the folder on disk.
    workspace->recordingImport().openRecordingNotification(parsed(standup).recordingID());

    ASSERT_TRUE(waitUntil([&] { return workspace->recordings().recording().has_value(); }));
    EXPECT_EQ(workspace->recordings().recording()->folderPath, standup);
    EXPECT_EQ(folderNames(workspace->recordings().recordingChoices()),
              (QStringList{QStringLiteral("Retro"), QStringLiteral("Standup")}));
}

TEST_F(WorkspaceInboxTest, ANotificationForARecordingNoLongerListedWaitsForALaterLoad)
{
    sourceStore().add(folders.meeting(QStringLiteral("Retro"), at(10)));
    const QString forgotten = folders.meeting(QStringLiteral("Forgotten"), at(9));

    workspace->recordingImport().openRecordingNotification(parsed(forgotten).recordingID());
    ASSERT_TRUE(waitUntil([&] { return !workspace->recordings().recordingChoices().isEmpty(); }));
    // The load has listed Retro alone. The unmatched request opens nothing and raises no error,
    // yet it must outlive this load for the next one to fulfil.
    EXPECT_FALSE(workspace->recordings().recording());
    EXPECT_FALSE(workspace->statusAlerts().errorMessage());
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("1 recording found"));

    sourceStore().add(forgotten);
    QCoro::waitFor(workspace->recordingImport().loadRememberedRecordingSourcesInBackground(false));
    ASSERT_TRUE(workspace->recordings().recording());
    EXPECT_EQ(workspace->recordings().recording()->folderPath, forgotten);

    // Opened once: a further load keeps what is open and opens nothing of its own.
    openRecordingAndWait(*workspace, listed(QStringLiteral("Retro")));
    QCoro::waitFor(workspace->recordingImport().loadRememberedRecordingSourcesInBackground(false));
    EXPECT_EQ(workspace->recordings().recording()->folderName, QStringLiteral("Retro"));
}
