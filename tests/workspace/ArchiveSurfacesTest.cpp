// Moving between the archive screens and keeping the archive health snapshot current, over a real archive.

#include "BackgroundWorkWaiting.h"
#include "EventLoopWaiting.h"
#include "FakePlatformPort.h"
#include "FakeReviewMediaPlayer.h"
#include "NavigationReading.h"
#include "QStringPrinting.h"
#include "ReviewMediaArchiveTest.h"
#include "StatusLineReading.h"
#include "TranscriptBuilders.h"
#include "UnreachableEntry.h"
#include "platform/FileContents.h"
#include "services/ArchiveHealthInspector.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/ReviewController.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceControllers.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QDir>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <array>

#include <qcoro/qcorotask.h>

namespace {

// The real inspection, with each outcome held back until the test lets that one go, so that refreshes
// finish in an order of the test's choosing.
class HeldInspector : public ArchiveHealthInspecting {
public:
    explicit HeldInspector(const QString &archive)
        : m_inspector(archive)
    {
    }

    // Reads the archive first and then blocks, so an outcome shows the files as they were when the
    // inspection started, not when its gate opened. The thread running it stays blocked until the
    // test opens the gate, so it must never be the test's own thread.
    Result<ArchiveHealthSnapshot> inspect() const override
    {
        // The addition returns the old value: the first inspection gets 0 and waits at
        // released[0], the next gets 1. It is atomic because overlapping inspections may run on
        // different threads. Relaxed order is enough, since the number does nothing but pick a
        // gate.
        const int call = m_calls.fetchAndAddRelaxed(1);
        Result<ArchiveHealthSnapshot> snapshot = m_inspector.inspect();
        inspected.release();
        // There are three gates. A fourth inspection makes at() throw instead of reaching past the
        // array, so a test that needs more refreshes has to enlarge the array.
        released.at(call).acquire();
        return snapshot;
    }

    // Gains one permit when an inspection has finished reading and is about to wait. Acquiring it
    // tells the test that files saved from now on cannot appear in that outcome.
    mutable QSemaphore inspected;
    // One gate per inspection, in the order they started.
    mutable std::array<QSemaphore, 3> released;

private:
    // Does the actual reading, so the held outcomes are real snapshots of the folder and not
    // made-up ones.
    ArchiveHealthInspector m_inspector;
    // Mutable, like the semaphores, because inspect() is const in the interface and still has to
    // count its calls.
    mutable QAtomicInt m_calls;
};

// The four screen flags as one value, so that a single comparison also catches a flag that should
// have been cleared. The tests fill it by position, so the order of the fields matters: {false,
// true, false, false} is the health list.
struct ViewFlags {
    bool search = false;
    bool health = false;
    bool searchResult = false;
    bool healthResult = false;

    // Defaulting the comparison keeps the struct an aggregate, which the brace-filled expectations
    // rely on.
    bool operator==(const ViewFlags &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ViewFlags. Without it a failed comparison would print the struct as raw bytes.
void PrintTo(const ViewFlags &flags, std::ostream *out)
{
    *out << "search " << flags.search << ", health " << flags.health << ", search result " << flags.searchResult
         << ", health result " << flags.healthResult;
}

// The values are returned by position and must follow the field order of ViewFlags. Two swapped
// bools would still compile and would make the expectations check the wrong screen.
ViewFlags flagsOf(WorkspaceControllersOnDemand &controllers)
{
    return {controllers.navigation().isViewingArchiveSearch(), controllers.navigation().isViewingArchiveHealth(),
            controllers.navigation().isViewingArchiveSearchResult(),
            controllers.navigation().isViewingArchiveHealthResult()};
}

// Runs each test on the controllers and archive of the base fixture, adding a refresh that can be
// waited for and a lookup of health items by title.
class ArchiveSurfacesTest : public ReviewMediaArchiveTest {
protected:
    // Runs the event loop until the refresh has finished, so its snapshot and status can be
    // checked on the next line. With an inspector held at a closed gate this would never return;
    // that test uses refreshInBackground() instead.
    void refreshHealth()
    {
        QCoro::waitFor(controllers->archiveHealth().refresh());
    }

    // The snapshot's item of that title.
    ArchiveHealthItem item(const QString &title) const
    {
        // Titles are compared exactly and the first match wins, so a test should give its records
        // different titles.
        for (const ArchiveHealthItem &item : controllers->archiveHealth().snapshot().items) {
            if (item.title == title)
                return item;
        }
        // A fatal assertion cannot be used in a function that returns a value. The failure is
        // recorded and the test goes on with an empty item, so later failures may merely follow
        // from this one.
        ADD_FAILURE() << "no item " << title.toStdString();
        return {};
    }

};

// Walks one session through both lists and their opened results. Each step starts from the screen
// the last one left, so the order of the steps is part of the test.
TEST_F(ArchiveSurfacesTest, EachNavigationSetsTheFourScreenFlagsAsTheTableSays)
{
    save(QStringLiteral("Weekly"));
    // The count is taken in the background. It has to be in before the search screen is shown,
    // because the status line checked below quotes it.
    controllers->archiveSearch().refreshSavedTranscriptCount();
    ASSERT_TRUE(waitForBackgroundWork());
    controllers->navigation().showArchiveSearch();
    EXPECT_EQ(flagsOf(*controllers), (ViewFlags{true, false, false, false}));
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("1 saved transcript available"));

    controllers->navigation().showArchiveHealth();
    EXPECT_EQ(flagsOf(*controllers), (ViewFlags{false, true, false, false}));
    // Showing the health screen starts an inspection by itself. The item opened next comes from
    // its snapshot, so the inspection must be over first.
    ASSERT_TRUE(waitUntil([&] { return !controllers->archiveHealth().isRefreshing(); }));
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("1 archive item inspected"));

    // A transcript opened from the health list sets both result flags, while one opened from the
    // search list, further down, sets just the search one. That difference decides which list the
    // way back leads to.
    openArchiveHealthItem(controllers->navigation(), item(QStringLiteral("Weekly")));
    EXPECT_EQ(flagsOf(*controllers), (ViewFlags{false, false, true, true}));
    EXPECT_EQ(controllers->shownTranscript().transcript()->title, QStringLiteral("Weekly"));
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("Saved transcript opened from Archive Health"));

    // Back from a transcript of the health list: the health list, inspected again.
    save(QStringLiteral("Planning"));
    // Despite its name this returns to the health list here, because the transcript was opened
    // from there.
    controllers->navigation().returnToArchiveSearchResults();
    EXPECT_EQ(flagsOf(*controllers), (ViewFlags{false, true, false, false}));
    EXPECT_EQ(controllers->shownTranscript().transcript(), std::nullopt);
    // Waits for the new count and not for the refreshing flag: the old snapshot held one item, so
    // two can come only from the inspection started by going back.
    ASSERT_TRUE(waitUntil([&] { return controllers->archiveHealth().snapshot().items.size() == 2; }));
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("2 archive items inspected"));

    controllers->navigation().showArchiveSearch();
    openFirstSearchResult(QStringLiteral("good morning"));
    EXPECT_EQ(flagsOf(*controllers), (ViewFlags{false, false, true, false}));

    // Back from a transcript of the search list: the list as it was, not searched again.
    save(QStringLiteral("Monthly"));
    controllers->navigation().returnToArchiveSearchResults();
    EXPECT_EQ(flagsOf(*controllers), (ViewFlags{true, false, false, false}));
    // Three transcripts are saved by now. Two results mean that the list still holds what was
    // found before Monthly was added.
    EXPECT_EQ(controllers->archiveSearch().archiveSearchResults().size(), 2);
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("2 saved transcripts found"));
    EXPECT_FALSE(controllers->archiveHealth().isRefreshing());

    // Only a shown result can be left for its list; with no recording listed there is no list to go back to.
    controllers->navigation().returnToArchiveSearchResults();
    // Neither call may change anything here: the search list is already shown and no recording is
    // listed, so both the flags and the status must stay as they were.
    controllers->navigation().returnToRecordingChoicesFromArchiveSearch();
    EXPECT_EQ(flagsOf(*controllers), (ViewFlags{true, false, false, false}));
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("2 saved transcripts found"));
}

// Goes through three ways of leaving an opened transcript and expects the same from each: no
// source, no playback and no player left behind.
TEST_F(ArchiveSurfacesTest, LeavingATranscriptForAListStopsItsPlayback)
{
    mediaFile(QStringLiteral("weekly.m4a"));
    save(QStringLiteral("Weekly"), {QStringLiteral("weekly.m4a")});
    refreshHealth();
    ReviewPlaybackController &player = controllers->playbackController();
    // Puts the transcript back into playback before each way of leaving. An assertion that fails
    // inside the lambda ends the lambda, not the test, so the loop would still go on to leave().
    const auto openAndPlay = [&] {
        openArchiveHealthItem(controllers->navigation(), item(QStringLiteral("Weekly")));
        controllers->review().prepareReviewPlayback();
        player.togglePlayback();
        ASSERT_TRUE(player.isPlaying());
    };

    const std::function<void()> ways[] = {
        [&] { controllers->navigation().returnToArchiveSearchResults(); },
        [&] { controllers->navigation().showArchiveSearch(); },
        [&] { controllers->navigation().showArchiveHealth(); },
    };
    for (const std::function<void()> &leave : ways) {
        openAndPlay();
        leave();
        EXPECT_EQ(player.sourceURL(), std::nullopt);
        EXPECT_FALSE(player.isPlaying());
        ASSERT_TRUE(fixture.players.latest() == nullptr) << "the player of the left transcript is gone";
    }
    // Going to the health list starts an inspection, and the loop does not wait for it. Waiting
    // here keeps it from still running when the fixture is taken down.
    ASSERT_TRUE(waitUntil([&] { return !controllers->archiveHealth().isRefreshing(); }));
}

// A missing source is selected ahead of reachable ones, so that it can be relinked. With all
// sources reachable the first is selected, and with none there is no selection.
TEST_F(ArchiveSurfacesTest, OpeningAnItemSelectsTheSourceToRelinkOrToPlay)
{
    mediaFile(QStringLiteral("kept.m4a"));
    mediaFile(QStringLiteral("also kept.m4a"));
    // No file is ever made for gone.m4a, so the second source is the missing one. Its position
    // matters: a selection that simply took the first source would fail the check below.
    const TranscriptDocument partly =
        save(QStringLiteral("Partly missing"), {QStringLiteral("kept.m4a"), QStringLiteral("gone.m4a")});
    const TranscriptDocument reachable =
        save(QStringLiteral("Reachable"), {QStringLiteral("kept.m4a"), QStringLiteral("also kept.m4a")});
    save(QStringLiteral("No media"));
    refreshHealth();

    openArchiveHealthItem(controllers->navigation(), item(QStringLiteral("Partly missing")));
    EXPECT_EQ(controllers->review().selectedReviewSourceID(), partly.reviewMediaSources.at(1).id);
    openArchiveHealthItem(controllers->navigation(), item(QStringLiteral("Reachable")));
    EXPECT_EQ(controllers->review().selectedReviewSourceID(), reachable.reviewMediaSources.first().id);
    openArchiveHealthItem(controllers->navigation(), item(QStringLiteral("No media")));
    EXPECT_EQ(controllers->review().selectedReviewSourceID(), std::nullopt);
    EXPECT_EQ(controllers->playbackController().sourceURL(), std::nullopt) << "opening loads nothing";
}

TEST_F(ArchiveSurfacesTest, AnUnreadableRecordCannotBeOpenedAndMediaIsRevealedOnlyWhenReachable)
{
    // The JSON breaks off in the middle of its title and is written past the store. The item is
    // therefore looked up as Broken, which is the name of the file.
    ASSERT_TRUE(writeFileAtomically(QDir(fixture.archive).filePath(QStringLiteral("Transcripts/Broken.quorvane.json")),
                                    "{\"title\": \"half"));
    const QString kept = mediaFile(QStringLiteral("kept.m4a"));
    // The missing file comes first, so revealing has to pass over it and pick the second source.
    save(QStringLiteral("Reachable"), {QStringLiteral("gone.m4a"), QStringLiteral("kept.m4a")});
    save(QStringLiteral("Missing"), {QStringLiteral("gone.m4a")});
    // Shows a list before the refused opening, so that the flags can prove the screen did not
    // change.
    controllers->navigation().showArchiveSearch();
    refreshHealth();

    const ArchiveHealthItem broken = item(QStringLiteral("Broken"));
    ASSERT_TRUE(broken.invalidExplanation);
    openArchiveHealthItem(controllers->navigation(), broken);
    // The refusal shows the explanation that the inspection already stored in the item.
    EXPECT_EQ(controllers->statusAlerts().errorMessage(), broken.invalidExplanation);
    EXPECT_EQ(controllers->shownTranscript().transcript(), std::nullopt);
    EXPECT_EQ(flagsOf(*controllers), (ViewFlags{true, false, false, false}));

    controllers->archiveHealth().revealMedia(item(QStringLiteral("Missing")));
    EXPECT_TRUE(fixture.platform->revealedFiles.isEmpty());
    controllers->archiveHealth().revealMedia(item(QStringLiteral("Reachable")));
    EXPECT_EQ(fixture.platform->revealedFiles, QStringList{kept});
}

// As opening its recording or a search hit refuses it, and the file is left as it was.
TEST_F(ArchiveSurfacesTest, ARecordTooLargeToOpenIsRefusedWithTheReason)
{
    // The limit is handed over with the collaborators when the controllers are made, so they have
    // to be built anew for the smaller one to count.
    WorkspaceCollaborators collaborators = fixture.collaborators();
    collaborators.largestOpenedTranscriptSize = 4096;
    controllers = fixture.makeControllers(std::move(collaborators));
    // The store is taken again from the new controllers, so that the saves below go through the
    // same store they use.
    store = controllers->store();
    save(QStringLiteral("Small"));
    save(QStringLiteral("Large"));
    controllers->navigation().showArchiveSearch();
    refreshHealth();
    // Grown after the health screen read it, as a record can be by the time it is opened.
    const QString largePath = item(QStringLiteral("Large")).transcriptRecordURL;
    // JSON allows trailing spaces, so the record stays readable and its size is the one reason to
    // refuse it. Adding 4096 bytes to a file that is not empty always exceeds the limit of 4096.
    ASSERT_TRUE(writeFileAtomically(largePath, readFileContents(largePath).value() + QByteArray(4096, ' ')));
    const QByteArray largeBytes = readFileContents(largePath).value();

    // Opens a small record first. The refusal of the large one must leave this transcript shown,
    // which an empty screen could not prove.
    openArchiveHealthItem(controllers->navigation(), item(QStringLiteral("Small")));
    ASSERT_TRUE(controllers->shownTranscript().transcript());
    openArchiveHealthItem(controllers->navigation(), item(QStringLiteral("Large")));
    EXPECT_EQ(controllers->shownTranscript().transcript()->title, QStringLiteral("Small"));
    expectRefusedAsTooLarge(controllers->statusAlerts(), 4096, largePath);
    EXPECT_EQ(readFileContents(largePath).value(), largeBytes);
}

TEST_F(ArchiveSurfacesTest, TheHealthStatusCountsItemsInSingularAndPlural)
{
    // The counts must rise, because records are added between the cases and never removed.
    const std::pair<int, QString> cases[] = {
        {0, QStringLiteral("No saved transcript records found")},
        {1, QStringLiteral("1 archive item inspected")},
        {3, QStringLiteral("3 archive items inspected")},
    };
    int saved = 0;
    for (const auto &[count, status] : cases) {
        // Saves just the difference: for the last case one record exists already, so Meeting 2 and
        // Meeting 3 are added to make three.
        while (saved < count)
            save(QStringLiteral("Meeting %1").arg(++saved));
        refreshHealth();
        EXPECT_EQ(controllers->archiveHealth().snapshot().items.size(), count);
        EXPECT_EQ(controllers->statusAlerts().statusText(), status);
    }
}

// The snapshot grows to two items, yet the status line keeps the sentence about the opened
// transcript instead of the count.
TEST_F(ArchiveSurfacesTest, AFinishedRefreshLeavesTheStatusOfAnOpenedArchiveTranscriptAlone)
{
    save(QStringLiteral("Weekly"));
    refreshHealth();
    openArchiveHealthItem(controllers->navigation(), item(QStringLiteral("Weekly")));
    save(QStringLiteral("Planning"));
    refreshHealth();
    EXPECT_EQ(controllers->archiveHealth().snapshot().items.size(), 2);
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("Saved transcript opened from Archive Health"));
}

// A refresh hands on the records it finds unchanged as they are shown, their texts and all, so the window never
// has to free a whole archive's duplicates; one that finds nothing changed changes nothing.
TEST_F(ArchiveSurfacesTest, ARefreshKeepsTheRecordsItFindsUnchanged)
{
    save(QStringLiteral("Weekly"));
    TranscriptDocument planning = save(QStringLiteral("Planning"));
    refreshHealth();
    // This copy shares its string data with the snapshot, which is what the later check for
    // sharing compares against. It also keeps that data alive once the snapshot is replaced.
    const ArchiveHealthItem shownWeekly = item(QStringLiteral("Weekly"));
    const quint64 planningBytes = item(QStringLiteral("Planning")).recordFingerprint;
    int changes = 0;
    QObject::connect(&controllers->archiveHealth(), &ArchiveHealthController::snapshotChanged, [&] { ++changes; });

    refreshHealth();
    EXPECT_EQ(changes, 0);
    // The result is still announced in the status line, although snapshotChanged was not emitted.
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("2 archive items inspected"));

    planning.body += QStringLiteral("One more line.\n");
    ASSERT_TRUE(store.transcripts().save(planning));
    refreshHealth();
    EXPECT_EQ(changes, 1);
    const ArchiveHealthItem laterWeekly = item(QStringLiteral("Weekly"));
    // Equal text is not enough here: isSharedWith() is true when both strings point to the same
    // data, so a title read afresh from the file would fail.
    EXPECT_TRUE(laterWeekly.title.isSharedWith(shownWeekly.title));
    EXPECT_NE(item(QStringLiteral("Planning")).recordFingerprint, planningBytes);
}

TEST_F(ArchiveSurfacesTest, AFailedInspectionKeepsTheLastSnapshotAndSaysWhy)
{
    // Inspects a folder of its own, apart from the archive the store uses, so that breaking it
    // disturbs nothing but the inspection.
    const QString inspected = media.filePath(QStringLiteral("Inspected"));
    ASSERT_TRUE(writeTranscriptFile(inspected + QStringLiteral("/Transcripts/Recording-1.quorvane.json"),
                                    transcriptOf(QStringLiteral("/meetings/Weekly"), QStringLiteral("Weekly"))));
    WorkspaceCollaborators collaborators = fixture.collaborators();
    collaborators.archiveHealthInspector = std::make_shared<ArchiveHealthInspector>(inspected);
    rebuildControllers(std::move(collaborators));
    refreshHealth();
    const ArchiveHealthSnapshot last = controllers->archiveHealth().snapshot();
    ASSERT_EQ(last.items.size(), 1);

    // An entry whose flags cannot be read leaves the list of records unfinished.
    const UnreachableEntry unreachable(inspected + QStringLiteral("/Transcripts"));
    refreshHealth();
    EXPECT_FALSE(controllers->archiveHealth().isRefreshing());
    // Compares the whole snapshot, so a partly read list would be noticed as well as an emptied
    // one.
    EXPECT_EQ(controllers->archiveHealth().snapshot(), last);
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("Archive health inspection failed"));
    ASSERT_TRUE(controllers->statusAlerts().errorMessage());
    EXPECT_TRUE(controllers->statusAlerts().errorMessage()->startsWith(
        QStringLiteral("Archive Health could not finish inspecting local files: ")));
    // The opening sentence takes 56 characters, so a length above 60 shows that some text follows
    // without tying the test to the wording of the system.
    EXPECT_GT(controllers->statusAlerts().errorMessage()->size(), 60) << "the reason follows";
}

TEST_F(ArchiveSurfacesTest, OnlyTheLatestOfOverlappingRefreshesIsApplied)
{
    // The test keeps its own share of the inspector, because it still has to open the last gate
    // after the controllers are gone.
    auto held = std::make_shared<HeldInspector>(fixture.archive);
    WorkspaceCollaborators collaborators = fixture.collaborators();
    collaborators.archiveHealthInspector = held;
    rebuildControllers(std::move(collaborators));

    controllers->archiveHealth().refreshInBackground();
    // Waits until the first inspection has read the empty archive. Saving any earlier could let it
    // see the transcript, and the two outcomes would no longer differ.
    ASSERT_TRUE(held->inspected.tryAcquire(1, 10000));
    // The first refresh saw an empty archive; the second one will see a transcript.
    save(QStringLiteral("Weekly"));
    controllers->archiveHealth().refreshInBackground();

    held->released[0].release();
    // Once the second inspection has begun and no other worker runs, the first is over and its outcome queued.
    ASSERT_TRUE(held->inspected.tryAcquire(1, 10000));
    // Allows for one worker still running, which is the second inspection waiting at its gate.
    ASSERT_TRUE(waitForBackgroundWork(1));
    EXPECT_TRUE(controllers->archiveHealth().isRefreshing()) << "the flag belongs to the newer refresh";
    EXPECT_EQ(controllers->archiveHealth().snapshot(), ArchiveHealthSnapshot::empty());
    // The first inspection also found nothing, so the status line tells the two cases apart: had
    // its outcome been applied, it would read "No saved transcript records found".
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("No recording loaded"));

    held->released[1].release();
    ASSERT_TRUE(waitUntil([&] { return !controllers->archiveHealth().isRefreshing(); }));
    EXPECT_EQ(controllers->archiveHealth().snapshot().items.size(), 1);
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("1 archive item inspected"));

    // Destroyed while inspecting: the outcome arrives to no one.
    controllers->archiveHealth().refreshInBackground();
    ASSERT_TRUE(held->inspected.tryAcquire(1, 10000));
    // The third inspection is still blocked on its worker at this point, so its outcome has no
    // controller to return to.
    controllers.reset();
    // The gate must be opened even with the controllers gone, or the worker would wait forever and
    // the check below could not succeed.
    held->released[2].release();
    EXPECT_TRUE(waitForBackgroundWork());
}

} // namespace
