/*
 * Follows recording folders from import, through the settings that remember them, to the list or
 * the open meeting. Folders are parsed on workers and the results are applied later, so a test
 * holds the workers when it needs to see or disturb the state in between, then releases them and
 * waits. Imports, reloads and forgetting can overlap, and several tests check which of them may
 * still change the workspace. The test and the workspace share one settings object, so a folder
 * added through the store here is found by the next reload.
 */
#include "EventLoopWaiting.h"
#include "FakePlatformPort.h"
#include "MediaFixtures.h"
#include "RecordingImporting.h"
#include "RecordingListTest.h"
#include "services/RecordingIndexStore.h"
#include "services/RecordingSourceStore.h"
#include "services/TranscriptStore.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <qcoro/qcorotask.h>

namespace {

// Adds to the list test's workspace and folders a direct way to the remembered folders and a
// reload that has ended when it returns.
class WorkspaceImportTest : public RecordingListTest {
protected:
    // The settings the view model keeps its folders in.
    RecordingSourceStore sourceStore() { return RecordingSourceStore(fixture.whisper.settings); }

    // Reads the settings and not the workspace, so it shows what the next start would find.
    QStringList rememberedPaths()
    {
        QStringList paths;
        for (const RecordingSource &source : sourceStore().sources())
            paths.append(source.path);
        return paths;
    }

    void reload(bool selectSingleRecording = false)
    {
        // Runs the event loop until the reload has ended, so a caller can check the result at
        // once. It must not be used while the workers are held, since the wait could not end.
        QCoro::waitFor(workspace->recordingImport().loadRememberedRecordingSourcesInBackground(selectSingleRecording));
    }
};

} // namespace

TEST_F(WorkspaceImportTest, AFolderOfOneMeetingOpensThatMeetingInPlaceOfAList)
{
    // The meeting has a chat file beside the one file it gets by default, which makes the two
    // files counted in the status text below.
    const QString standup = folders.meeting(QStringLiteral("Standup"), at(9), {{QStringLiteral("chat.txt"), "09:00 hi"}});
    QSignalSpy importing(&workspace->recordings(), &RecordingsController::isImportingChanged);

    // Held before the import starts, so the import cannot end before isImporting is read.
    HeldWorkers workers;
    workspace->recordingImport().importFolderInBackground(standup);
    EXPECT_TRUE(workspace->recordings().isImporting());
    workers.release();
    ASSERT_TRUE(waitUntil([&] { return !workspace->recordings().isImporting(); }));
    // The meeting's files are counted once it has opened, which follows the import.
    ASSERT_TRUE(waitForOpening(*workspace));

    // One change when the import starts and one when it ends.
    EXPECT_EQ(importing.count(), 2);
    ASSERT_TRUE(workspace->recordings().recording());
    EXPECT_EQ(workspace->recordings().recording()->folderPath, standup);
    // A single meeting is opened without being listed, yet the sidebar is visible and the
    // recording has a status.
    EXPECT_TRUE(workspace->recordings().recordingChoices().isEmpty());
    EXPECT_TRUE(workspace->navigation().isSidebarVisible());
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("2 recording files indexed"));
    EXPECT_EQ(workspace->recordings().recordingStatuses().value(workspace->recordings().recording()->recordingID()),
              RecordingStatus::notTranscribed);
    EXPECT_EQ(rememberedPaths(), QStringList{standup});
    // The folders the workspace holds in memory must match the stored ones, or the next start
    // would show something else.
    EXPECT_EQ(workspace->recordings().recordingSources(), sourceStore().sources());
}

TEST_F(WorkspaceImportTest, WithTheSampleInstalledTheOneMeetingOpensBelowTheSample)
{
    const MeetingRecording sample = installSample();
    const QString standup = folders.meeting(QStringLiteral("Standup"), at(9));

    importAndWait(standup);

    ASSERT_TRUE(workspace->recordings().recording());
    EXPECT_EQ(workspace->recordings().recording()->folderPath, standup);
    // The sample comes first in the list, and its presence is why a single meeting is listed here
    // at all.
    EXPECT_EQ(folderNames(workspace->recordings().recordingChoices()),
              (QStringList{QStringLiteral("Product Planning"), QStringLiteral("Standup")}));
    EXPECT_EQ(workspace->recordings().recordingStatuses().value(sample.recordingID()),
              RecordingStatus::transcriptSaved);
    // The sample has a status to show but no entry in the recording index.
    EXPECT_FALSE(workspace->recordings().recordingIndexEntries().contains(sample.recordingID()));
}

TEST_F(WorkspaceImportTest, AFolderOfMeetingsIsListedNewestFirstWithNothingOpen)
{
    // The meetings are made in the order 9, 11, 10, so neither the order of creation nor its
    // reverse gives the expected list; only the times 11, 10, 9 do.
    folders.meeting(QStringLiteral("Team/Monday"), at(9));
    folders.meeting(QStringLiteral("Team/Wednesday"), at(11));
    folders.meeting(QStringLiteral("Team/Tuesday"), at(10));

    importAndWait(folders.path(QStringLiteral("Team")));

    EXPECT_FALSE(workspace->recordings().recording());
    EXPECT_FALSE(workspace->shownTranscript().transcript());
    EXPECT_EQ(folderNames(workspace->recordings().recordingChoices()),
              (QStringList{QStringLiteral("Wednesday"), QStringLiteral("Tuesday"), QStringLiteral("Monday")}));
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("3 recordings found"));
    // Every listed recording has its status shown and stored.
    for (const MeetingRecording &recording : workspace->recordings().recordingChoices()) {
        EXPECT_EQ(workspace->recordings().recordingStatuses().value(recording.recordingID()),
                  RecordingStatus::notTranscribed);
        EXPECT_EQ(workspace->recordings().recordingIndexEntries().value(recording.recordingID()).status,
                  RecordingStatus::notTranscribed);
    }
    // Loads the index from the store again, which shows that the statuses were written and not
    // only kept in memory.
    EXPECT_EQ(workspace->store().recordingIndex().loadRecordingIndex().value().size(), 3);
}

TEST_F(WorkspaceImportTest, ImportingBesideAnotherRememberedMeetingShowsTheListAndClosesWhatWasOpen)
{
    const QString monday = folders.meeting(QStringLiteral("Monday"), at(9));
    // Saved before the import, so that opening the single meeting also shows a transcript. Without
    // it the later check that the transcript is closed would prove nothing.
    saveTranscript(parsed(monday));
    importAndWait(monday);
    ASSERT_TRUE(workspace->shownTranscript().transcript());
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Saved transcript loaded"));

    // With two remembered meetings there is no single one to open, so the workspace goes back to
    // the list even though this import brought in just one.
    importAndWait(folders.meeting(QStringLiteral("Tuesday"), at(10)));

    EXPECT_FALSE(workspace->recordings().recording());
    EXPECT_FALSE(workspace->shownTranscript().transcript());
    EXPECT_EQ(folderNames(workspace->recordings().recordingChoices()),
              (QStringList{QStringLiteral("Tuesday"), QStringLiteral("Monday")}));
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("2 recordings found"));
}

TEST_F(WorkspaceImportTest, AFolderWithoutRecordingsFailsTheImportAndIsNotRemembered)
{
    const QString file = folders.path(QStringLiteral("notes.m4a"));
    writeTextFile(file, "not a folder");
    const QString empty = folders.path(QStringLiteral("Empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    // The two failures have different alerts but the same status text, and neither may leave a
    // remembered folder or a list entry.
    const struct {
        QString folder;
        QString alert;
    } failures[] = {
        {file, QStringLiteral("Select a recording folder, not a file.")},
        {empty, QStringLiteral("No supported recording files were found in that folder.")},
    };
    for (const auto &failure : failures) {
        SCOPED_TRACE(failure.folder.toStdString());
        // Removes the alert of the pass before, so that each pass starts from the same state.
        workspace->statusAlerts().setErrorMessage(std::nullopt);
        importAndWait(failure.folder);
        EXPECT_EQ(workspace->statusAlerts().errorMessage(), failure.alert);
        EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Import failed"));
        EXPECT_TRUE(rememberedPaths().isEmpty());
        EXPECT_TRUE(workspace->recordings().recordingChoices().isEmpty());
    }
}

TEST_F(WorkspaceImportTest, ImportingAFolderTwiceRemembersItOnceAndListsEachMeetingOnce)
{
    folders.meeting(QStringLiteral("Team/Monday"), at(9));
    folders.meeting(QStringLiteral("Team/Tuesday"), at(10));

    importAndWait(folders.path(QStringLiteral("Team")));
    // The same folder with a slash at its end. It must be recognised as the one already
    // remembered, which is stored without the slash.
    importAndWait(folders.path(QStringLiteral("Team/")));

    EXPECT_EQ(rememberedPaths(), QStringList{folders.path(QStringLiteral("Team"))});
    EXPECT_EQ(folderNames(workspace->recordings().recordingChoices()),
              (QStringList{QStringLiteral("Tuesday"), QStringLiteral("Monday")}));
}

TEST_F(WorkspaceImportTest, OnlyTheNewerOfTwoRacingImportsChangesTheWorkspace)
{
    const QString first = folders.meeting(QStringLiteral("First"), at(9));
    const QString second = folders.meeting(QStringLiteral("Second"), at(10));
    // What was open when the flag went down: the superseded import must leave the flag to the newer one.
    std::optional<MeetingRecording> openWhenImportEnded;
    // The handler runs while the signal is being sent, so it sees what is open at the very moment
    // the flag falls. The signal is also sent when the flag rises, hence the check.
    QObject::connect(&workspace->recordings(), &RecordingsController::isImportingChanged, &workspace->recordings(), [&] {
        if (!workspace->recordings().isImporting())
            openWhenImportEnded = workspace->recordings().recording();
    });
    QSignalSpy opened(&workspace->recordings(), &RecordingsController::recordingChanged);

    // Keeps the first import from ending before the second starts; otherwise the two would not
    // race.
    HeldWorkers workers;
    workspace->recordingImport().importFolderInBackground(first);
    workspace->recordingImport().importFolderInBackground(second);
    workers.release();
    ASSERT_TRUE(waitUntil([&] { return !workspace->recordings().isImporting(); }));
    // The flag falls with the newer import. The older one may still have work to finish, and this
    // gives it the chance to change something before the checks.
    settle();

    ASSERT_TRUE(openWhenImportEnded);
    EXPECT_EQ(openWhenImportEnded->folderPath, second);
    EXPECT_FALSE(workspace->recordings().isImporting());
    // One change means that First was not opened for a moment before Second.
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(workspace->recordings().recording()->folderPath, second);
    EXPECT_EQ(rememberedPaths(), QStringList{second}) << "the superseded import remembers nothing";
}

TEST_F(WorkspaceImportTest, AReloadOverlappedByAnImportIsDroppedWhileTwoReloadsBothApply)
{
    const QString monday = folders.meeting(QStringLiteral("Monday"), at(9));
    const QString tuesday = folders.meeting(QStringLiteral("Tuesday"), at(10));
    sourceStore().add(monday);

    // Two reloads with nothing between them both apply, each with the folders it read.
    QSignalSpy sourcesApplied(&workspace->recordings(), &RecordingsController::recordingSourcesChanged);
    // The task starts at once and reads its folders before it first waits, so it knows Monday
    // alone. The second reload starts after Tuesday was added and knows both.
    QCoro::Task<> firstReload = workspace->recordingImport().loadRememberedRecordingSourcesInBackground(false);
    sourceStore().add(tuesday);
    QCoro::waitFor(workspace->recordingImport().loadRememberedRecordingSourcesInBackground(false));
    QCoro::waitFor(std::move(firstReload));
    // Had the second reload cancelled the first, there would be just one change.
    EXPECT_EQ(sourcesApplied.count(), 2);

    // A reload that an import overtakes changes nothing: only the import's own reload applies its list.
    sourceStore().add(folders.meeting(QStringLiteral("Thursday"), at(12)));
    const QString wednesday = folders.meeting(QStringLiteral("Wednesday"), at(11));
    // Created only now, so the changes made by the first two reloads are not counted.
    QSignalSpy listApplied(&workspace->recordings(), &RecordingsController::recordingChoicesChanged);
    HeldWorkers workers;
    // The returned task is dropped, but the reload goes on without it.
    workspace->recordingImport().loadRememberedRecordingSourcesInBackground(false);
    workspace->recordingImport().importFolderInBackground(wednesday);
    workers.release();
    ASSERT_TRUE(waitUntil([&] { return !workspace->recordings().isImporting(); }));
    settle();
    // A second change would mean that the overtaken reload had applied its list as well.
    EXPECT_EQ(listApplied.count(), 1);
    EXPECT_EQ(folderNames(workspace->recordings().recordingChoices()),
              (QStringList{QStringLiteral("Thursday"), QStringLiteral("Wednesday"), QStringLiteral("Tuesday"),
                           QStringLiteral("Monday")}));
    EXPECT_FALSE(workspace->recordings().isLoadingRecordings()) << "the dropped reload ended its loading too";
}

// At every start the folders take a while to read: the list says it is on its way, never that there is none.
TEST_F(WorkspaceImportTest, TheListIsLoadingFromTheStartOfAReloadOfRememberedFoldersUntilItEnds)
{
    QSignalSpy loading(&workspace->recordings(), &RecordingsController::isLoadingRecordingsChanged);
    // Nothing is remembered yet, so there is nothing to wait for and the loading flag is not
    // raised.
    reload();
    EXPECT_TRUE(loading.isEmpty()) << "no folder to read";

    // A folder that cannot be read gives nothing, and the loading ends all the same.
    sourceStore().add(folders.path(QStringLiteral("Unplugged")));
    for (const bool readable : {false, true}) {
        if (readable)
            folders.meeting(QStringLiteral("Unplugged"), at(9));
        HeldWorkers workers;
        QCoro::Task<> load = workspace->recordingImport().loadRememberedRecordingSourcesInBackground(false);
        EXPECT_TRUE(workspace->recordings().isLoadingRecordings());
        // Must come before the wait, since the reload cannot end while its workers are held.
        workers.release();
        QCoro::waitFor(std::move(load));
        EXPECT_FALSE(workspace->recordings().isLoadingRecordings());
        EXPECT_EQ(workspace->recordings().recordingChoices().size(), readable ? 1 : 0);
    }
    // Two passes, each raising and lowering the flag once, give 4; the reload without folders
    // added none.
    EXPECT_EQ(loading.count(), 4);
}

TEST_F(WorkspaceImportTest, ForgettingDuringAnImportEndsItAtOnceAndItChangesNothingLater)
{
    HeldWorkers workers;
    workspace->recordingImport().importFolderInBackground(folders.meeting(QStringLiteral("Standup"), at(9)));
    // Called while the parsing is still held. The flag has to fall here, without waiting for the
    // workers.
    workspace->recordingImport().forgetRecordingSources();
    EXPECT_FALSE(workspace->recordings().isImporting());

    // Only now can the import's parsed meeting come back. The checks below repeat the flag and add
    // the folders, the list and the status text, to show that this late result was dropped.
    workers.release();
    settle();
    EXPECT_FALSE(workspace->recordings().isImporting());
    EXPECT_TRUE(rememberedPaths().isEmpty());
    EXPECT_FALSE(workspace->recordings().recording());
    EXPECT_TRUE(workspace->recordings().recordingChoices().isEmpty());
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("No recording loaded"));
}

TEST_F(WorkspaceImportTest, ForgettingLeavesOnlyTheIncludedSampleWhenThereIsOne)
{
    folders.meeting(QStringLiteral("Team/Monday"), at(9));
    folders.meeting(QStringLiteral("Team/Tuesday"), at(10));
    const QString team = folders.path(QStringLiteral("Team"));

    importAndWait(team);
    // The import writes the current key; the older key is set by hand so that forgetting can be
    // seen to remove both. A folder left under either key could come back at the next start.
    fixture.whisper.settings.setValue(RecordingSourceStore::legacyFolderPathsKey, QStringList{team});
    workspace->recordingImport().forgetRecordingSources();
    EXPECT_FALSE(fixture.whisper.settings.contains(RecordingSourceStore::sourcesKey));
    EXPECT_FALSE(fixture.whisper.settings.contains(RecordingSourceStore::legacyFolderPathsKey));
    EXPECT_TRUE(workspace->recordings().recordingSources().isEmpty());
    EXPECT_TRUE(workspace->recordings().recordingChoices().isEmpty());
    EXPECT_FALSE(workspace->navigation().isSidebarVisible());
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("No recording loaded"));
    EXPECT_EQ(workspace->recordings().recordingStatuses().size(), 2) << "statuses are not forgotten";

    // The second half repeats the steps with the sample in place, where the list must not end up
    // empty.
    installSample();
    importAndWait(team);
    // The last entry is one of the team's meetings, since the sample comes first. It is opened so
    // that forgetting has an open recording to close.
    openRecordingAndWait(*workspace, workspace->recordings().recordingChoices().last());
    workspace->recordingImport().forgetRecordingSources();
    EXPECT_FALSE(workspace->recordings().recording());
    EXPECT_FALSE(workspace->shownTranscript().transcript());
    EXPECT_EQ(folderNames(workspace->recordings().recordingChoices()), QStringList{QStringLiteral("Product Planning")});
    EXPECT_TRUE(workspace->navigation().isSidebarVisible());
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Included sample ready"));
}

TEST_F(WorkspaceImportTest, AWatchedFolderListsOnlyTheRecordingsItsWatchTookIn)
{
    const QString accepted = folders.meeting(QStringLiteral("Inbox/Accepted"), at(9));
    folders.meeting(QStringLiteral("Inbox/Still Writing"), at(10));
    sourceStore().add(folders.path(QStringLiteral("Inbox")));
    // Only one folder was added, so the first source is Inbox.
    RecordingSource inbox = sourceStore().sources().first();
    inbox.isWatching = true;
    // For a watched folder this list decides what is shown. Still Writing is on the disk but its
    // id is missing here, so the reload leaves it out.
    inbox.knownRecordingIDs = {parsed(accepted).recordingID()};
    sourceStore().update(inbox);

    reload();

    EXPECT_EQ(folderNames(workspace->recordings().recordingChoices()), QStringList{QStringLiteral("Accepted")});
}

TEST_F(WorkspaceImportTest, AMeetingReachedThroughTwoRememberedFoldersIsListedOnce)
{
    const QString retro = folders.meeting(QStringLiteral("Meetings/Retro"), at(9));
    folders.meeting(QStringLiteral("Meetings/Planning"), at(10));
    // Retro is now reached by its own folder and again through its parent. Adding both must not
    // list it twice, and Planning shows that the parent folder was really read.
    sourceStore().add(retro);
    sourceStore().add(folders.path(QStringLiteral("Meetings")));

    reload();

    EXPECT_EQ(folderNames(workspace->recordings().recordingChoices()),
              (QStringList{QStringLiteral("Planning"), QStringLiteral("Retro")}));
}

TEST_F(WorkspaceImportTest, AReloadKeepsTheOpenRecordingWithItsTranscriptAndRefreshesIt)
{
    const QString monday = folders.meeting(QStringLiteral("Team/Monday"), at(9));
    folders.meeting(QStringLiteral("Team/Tuesday"), at(10));
    saveTranscript(parsed(monday));
    importAndWait(folders.path(QStringLiteral("Team")));
    // The list runs from newest to oldest, so the last entry is Monday, the meeting with the saved
    // transcript.
    openRecordingAndWait(*workspace, workspace->recordings().recordingChoices().last());
    ASSERT_TRUE(workspace->shownTranscript().transcript());
    const TranscriptDocument shown = *workspace->shownTranscript().transcript();

    // Written after the meeting was opened, so only a fresh parse can raise its files from one to
    // two.
    writeTextFile(monday + QStringLiteral("/chat.txt"), "09:01 From Alice to Everyone: hello");
    reload();

    ASSERT_TRUE(workspace->recordings().recording());
    EXPECT_EQ(workspace->recordings().recording()->folderPath, monday);
    EXPECT_EQ(workspace->recordings().recording()->assets.size(), 2) << "the open recording is the freshly parsed one";
    EXPECT_EQ(workspace->shownTranscript().transcript(), shown);
    // A reload that keeps the open recording also keeps its status text and does not put the
    // number of recordings there.
    EXPECT_EQ(workspace->statusAlerts().statusText(), QStringLiteral("Saved transcript loaded"));
    EXPECT_EQ(workspace->recordings().recordingChoices().size(), 2);
}

TEST_F(WorkspaceImportTest, AReloadThatFindsNoRecordingLeavesTheWindowAsItWas)
{
    folders.meeting(QStringLiteral("Team/Monday"), at(9));
    folders.meeting(QStringLiteral("Team/Tuesday"), at(10));
    importAndWait(folders.path(QStringLiteral("Team")));
    openRecordingAndWait(*workspace, workspace->recordings().recordingChoices().first());
    // Taken as copies before the folder goes, to be compared with the state after the reload.
    const QList<MeetingRecording> listed = workspace->recordings().recordingChoices();
    const std::optional<MeetingRecording> open = workspace->recordings().recording();
    const QString status = workspace->statusAlerts().statusText();

    // The remembered folder is now gone, as with a drive that is not connected. The reload finds
    // nothing and must not take that as an empty list.
    ASSERT_TRUE(QDir(folders.path(QStringLiteral("Team"))).removeRecursively());
    reload();

    EXPECT_EQ(workspace->recordings().recordingChoices(), listed);
    EXPECT_EQ(workspace->recordings().recording(), open);
    EXPECT_EQ(workspace->statusAlerts().statusText(), status);
    EXPECT_EQ(rememberedPaths(), QStringList{folders.path(QStringLiteral("Team"))}) << "the folder stays remembered";
}

TEST_F(WorkspaceImportTest, AViewModelDestroyedWhileItsFoldersAreParsedWritesNothingAfterwards)
{
    const QString standup = folders.meeting(QStringLiteral("Standup"), at(9));
    {
        HeldWorkers workers;
        workspace->recordingImport().importFolderInBackground(standup);
        // Destroyed while the workers are still held, so the parsing ends with no view model left
        // to apply its result.
        workspace.reset();
    }
    settle();
    // No folder was remembered, because an import remembers its folder only once it has been
    // parsed.
    EXPECT_FALSE(fixture.whisper.settings.contains(RecordingSourceStore::sourcesKey));

    // The same again for a reload. The folder is stored by hand and a new workspace is built,
    // since the first one is gone.
    sourceStore().add(standup);
    workspace = makeWorkspace();
    {
        HeldWorkers workers;
        // An applied list stores a status for each of its recordings, so the missing index file
        // below shows that this one was not applied.
        workspace->recordingImport().loadRememberedRecordingSourcesInBackground(false);
        workspace.reset();
    }
    settle();
    EXPECT_FALSE(QFileInfo::exists(QDir(fixture.archive).filePath(RecordingIndexStore::fileName)))
        << "no status was stored for a list that was never applied";
}

TEST_F(WorkspaceImportTest, TheImportChooserStartsInTheMeetingToolsFolderWhenThereIsOne)
{
    // No answer has been prepared for the chooser, so it counts as cancelled.
    workspace->recordingImport().openRecordingFolderImporter();
    ASSERT_EQ(fixture.platform->folderChoosers.size(), 1);
    const WorkspacePlatformPort::Chooser &chooser = fixture.platform->folderChoosers.first();
    EXPECT_EQ(chooser.title, QStringLiteral("Import Recording Folder"));
    EXPECT_EQ(chooser.message, QStringLiteral("Choose a local meeting recording folder."));
    EXPECT_EQ(chooser.acceptLabel, QStringLiteral("Import"));
    // The meeting tool's folder does not exist yet, so the chooser falls back to the home folder.
    EXPECT_EQ(chooser.startFolder, QDir::homePath());
    EXPECT_FALSE(workspace->recordings().isImporting()) << "a cancelled chooser changes nothing";

    const QString meetingTool = fixture.whisper.homePath(QStringLiteral("Documents/Zoom"));
    ASSERT_TRUE(QDir().mkpath(meetingTool));
    const QString standup = folders.meeting(QStringLiteral("Standup"), at(9));
    // The answer has to be in place before the chooser opens, because the import follows from it
    // directly.
    fixture.platform->folderAnswers.append(standup);
    HeldWorkers workers;
    workspace->recordingImport().openRecordingFolderImporter();
    // The choosers are recorded in order and the cancelled one is still in the list, so this
    // call's chooser is the last.
    EXPECT_EQ(fixture.platform->folderChoosers.last().startFolder, meetingTool);
    EXPECT_TRUE(workspace->recordings().isImporting());
    workers.release();
    ASSERT_TRUE(waitUntil([&] { return !workspace->recordings().isImporting(); }));
    EXPECT_EQ(workspace->recordings().recording()->folderPath, standup);
}
