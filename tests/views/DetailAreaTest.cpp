/*
 * Checks which pane a detail area puts up as the state of the workspace behind it changes. The
 * tests drive the workspace through its controllers (import, filter, opening, navigation, archive
 * search) and never switch the area themselves; they then ask it for its current pane and compare
 * the type. Two recordings written to disk before each test supply the states, and whether one has
 * a saved transcript decides which pane opening it brings up. Work that ends on the event loop or
 * a worker has to be waited for before the pane is read.
 */
#include "EventLoopWaiting.h"
#include "RecordingImporting.h"
#include "RecordingListTest.h"
#include "views/archive/ArchiveHealthView.h"
#include "views/archive/SavedTranscriptSearchView.h"
#include "services/RecordingSourceStore.h"
#include "views/frame/DetailArea.h"
#include "views/frame/EmptyRecordingView.h"
#include "views/frame/TranscriptWorkspace.h"
#include "views/inbox/RecordingChoiceListModel.h"
#include "views/inbox/RecordingChoiceListView.h"
#include "views/inbox/RecordingReadyView.h"
#include "views/transcript/TranscriptToolbar.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingInboxFilter.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QDir>
#include <QLabel>
#include <QUndoStack>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace {

class DetailAreaTest : public WholeWorkspaceListTest {
protected:
    // Only puts the two meetings on disk and parses them. Importing is left to each test, so a
    // test can still see the area with nothing loaded.
    void SetUp() override
    {
        standup = parsed(folders.meeting(QStringLiteral("Inbox/Standup"), at(9)));
        review = parsed(folders.meeting(QStringLiteral("Inbox/Review"), at(10)));
    }

    // Flushes first so that changes the area still has pending are applied before its pane is
    // read. The cast also gives false when there is no current pane.
    template <typename Pane>
    bool shows()
    {
        area.flush();
        return qobject_cast<Pane *>(area.currentPane()) != nullptr;
    }

    MeetingRecording standup;
    MeetingRecording review;
    QUndoStack undoStack;
    // Built from *workspace before SetUp runs, so the base fixture must already have made the
    // workspace by then. Declared after undoStack, it is destroyed before the stack it was given.
    DetailArea area{*workspace, undoStack};
};

TEST_F(DetailAreaTest, EachStateOfTheWorkspaceShowsItsPaneBelowTheToolbar)
{
    EXPECT_EQ(area.findChildren<TranscriptToolbar *>().size(), 1);
    EXPECT_TRUE(shows<EmptyRecordingView>()) << "nothing imported, nothing open";

    // Only review gets a transcript, so opening standup and then review leads to two different
    // panes.
    saveTranscript(review);
    importAndWait(folders.path(QStringLiteral("Inbox")));
    EXPECT_TRUE(shows<RecordingChoiceListView>());
    // A filter that hides every recording still shows the list, not the empty state.
    workspace->recordings().setInboxFilter(RecordingInboxFilter::needsAttention);
    ASSERT_TRUE(workspace->recordings().filteredRecordingChoices().isEmpty());
    EXPECT_TRUE(shows<RecordingChoiceListView>());
    workspace->recordings().setInboxFilter(RecordingInboxFilter::all);

    openRecordingAndWait(*workspace, standup);
    EXPECT_TRUE(shows<RecordingReadyView>()) << "a recording without a transcript";
    openRecordingAndWait(*workspace, review);
    EXPECT_TRUE(shows<TranscriptWorkspace>()) << "a recording with its transcript";

    // The review recording is still open here, so the archive screen has to win over it.
    workspace->navigation().showArchiveHealth();
    EXPECT_TRUE(shows<ArchiveHealthView>());
    workspace->navigation().showArchiveSearch();
    EXPECT_TRUE(shows<SavedTranscriptSearchView>());
    workspace->archiveSearch().updateArchiveSearchQuery(QStringLiteral("Review"));
    // A search typed while the archive is counted on a worker runs once the count is done.
    ASSERT_TRUE(waitUntil([&] { return !workspace->archiveSearch().archiveSearchResults().isEmpty(); }));
    QCoro::waitFor(
        workspace->archiveSearch().openArchiveSearchResult(workspace->archiveSearch().archiveSearchResults().first()));
    // Opening the search result has closed the recording, so the transcript pane now rests on the
    // archive transcript alone, unlike after review was opened above.
    ASSERT_EQ(workspace->recordings().recording(), std::nullopt);
    EXPECT_TRUE(shows<TranscriptWorkspace>()) << "a transcript from the archive, no recording open";
    settle();
}

// A start reads the remembered folders for a while: meanwhile the list stands there loading, where the start
// screen would say the folders were forgotten and take a click meant for the list.
TEST_F(DetailAreaTest, WhileTheRememberedFoldersAreReadTheListShowsThatItIsLoading)
{
    area.resize(900, 700);
    // isVisible() is false for children of a window that was never shown, so loadingShown needs
    // the area on screen.
    area.show();
    const auto loadingShown = [&] {
        auto *loading = area.findChild<QWidget *>(QStringLiteral("recordings-loading"));
        return loading != nullptr && loading->isVisible()
            && std::ranges::any_of(loading->findChildren<QLabel *>(),
                                   [](QLabel *label) { return label->text() == QStringLiteral("Loading Recordings"); });
    };
    RecordingSourceStore(fixture.whisper.settings).add(folders.path(QStringLiteral("Inbox")));
    // The folder is remembered under its old path and then renamed, so the first round looks for a
    // path that no longer exists. The second round renames it back.
    ASSERT_TRUE(QDir().rename(folders.path(QStringLiteral("Inbox")), folders.path(QStringLiteral("Unplugged"))));

    // Unreadable now: once read, nothing, so the start screen.
    for (const bool readable : {false, true}) {
        if (readable) {
            ASSERT_TRUE(QDir().rename(folders.path(QStringLiteral("Unplugged")), folders.path(QStringLiteral("Inbox"))));
        }
        // Held before the load starts, so the loading state can be observed before the read
        // finishes. The release must come before waitFor, which returns only when the load is
        // done.
        HeldWorkers workers;
        QCoro::Task<> load = workspace->recordingImport().loadRememberedRecordingSourcesInBackground(false);
        EXPECT_TRUE(shows<RecordingChoiceListView>());
        EXPECT_TRUE(loadingShown());
        workers.release();
        QCoro::waitFor(std::move(load));
        if (readable) {
            EXPECT_TRUE(shows<RecordingChoiceListView>());
            EXPECT_FALSE(loadingShown());
            // Standup and Review, the two meetings SetUp wrote under Inbox.
            EXPECT_EQ(area.findChild<RecordingChoiceListView *>()->model()->rowCount(), 2);
        } else {
            EXPECT_TRUE(shows<EmptyRecordingView>());
        }
    }
}

TEST_F(DetailAreaTest, TheArchiveScreensStayInFrontOfWhatTheViewModelStillHolds)
{
    saveTranscript(review);
    importAndWait(folders.path(QStringLiteral("Inbox")));
    workspace->navigation().showArchiveSearch();
    workspace->archiveSearch().updateArchiveSearchQuery(QStringLiteral("Review"));
    // A search typed while the archive is counted on a worker runs once the count is done.
    ASSERT_TRUE(waitUntil([&] { return !workspace->archiveSearch().archiveSearchResults().isEmpty(); }));
    QCoro::waitFor(
        workspace->archiveSearch().openArchiveSearchResult(workspace->archiveSearch().archiveSearchResults().first()));
    // Without a transcript still held, the health pane showing below would prove nothing about
    // which one goes in front.
    ASSERT_TRUE(workspace->shownTranscript().transcript());
    // Opening the health list from a shown transcript: the health screen, never the transcript behind it.
    workspace->navigation().showArchiveHealth();
    EXPECT_TRUE(shows<ArchiveHealthView>());
    settle();
}

TEST_F(DetailAreaTest, PanesAreMadeOnceAndKeptWhileTheyAreSwitched)
{
    saveTranscript(review);
    importAndWait(folders.path(QStringLiteral("Inbox")));
    openRecordingAndWait(*workspace, review);
    ASSERT_TRUE(shows<TranscriptWorkspace>());
    // Kept only to compare addresses after the round trip; it is never dereferenced.
    QWidget *const transcriptPane = area.currentPane();
    openRecordingAndWait(*workspace, standup);
    // Proves the area really left the transcript pane; otherwise the same pointer at the end could
    // mean that no switch took place.
    ASSERT_TRUE(shows<RecordingReadyView>());
    openRecordingAndWait(*workspace, review);
    ASSERT_TRUE(shows<TranscriptWorkspace>());
    EXPECT_EQ(area.currentPane(), transcriptPane);
}

} // namespace
