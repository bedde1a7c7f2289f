/*
 * Drives the workspace's controllers as a user would and reads back what the column beside the
 * main view shows: which sidebar, which picker segment and which metric texts. The first fixture
 * writes two meetings to disk and holds one column over the same controllers the tests call, so a
 * change made through a controller has to travel to the column by itself. Reads go through an
 * accessor that flushes the column first, and results that come from a worker are waited for. The
 * second fixture makes its column inside the test, to click the picker while a transcription runs.
 */
#include "EventLoopWaiting.h"
#include "FakePlatformPort.h"
#include "QStringPrinting.h"
#include "RecordingImporting.h"
#include "RecordingListTest.h"
#include "TranscriptionWorkspaceTest.h"
#include "platform/FileContents.h"
#include "views/archive/TranscriptArchiveSidebar.h"
#include "views/frame/SidebarColumn.h"
#include "views/inbox/RecordingChoiceSidebar.h"
#include "views/inbox/RecordingSummarySidebar.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/SegmentedPicker.h"
#include "views/widgets/SidebarMetric.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptionController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <qcoro/qcorotask.h>

namespace {

// Gathers the controllers a column needs. The fixtures below also call it from a lambda and drop
// the result: there the calls to the accessors are what counts, as they name the controllers a
// test works with.
SidebarColumn::Controllers controllers(WorkspaceControllersOnDemand &workspace)
{
    return SidebarColumn::Controllers{
        .navigation = workspace.navigation(),
        .recordings = workspace.recordings(),
        .shownTranscript = workspace.shownTranscript(),
        .archiveSearch = workspace.archiveSearch(),
        .recordingOpening = workspace.recordingOpening(),
        .recordingImport = workspace.recordingImport(),
        .statusAlerts = workspace.statusAlerts(),
    };
}

// The section picker's segments, in their order.
constexpr int recordingsSection = 0;
constexpr int transcriptsSection = 1;

// Matches the whole text, not a part of it. ElidedLabel is searched apart from QLabel. Visibility
// is asked relative to the widget, because no test here shows the column on screen and isVisible()
// would be false for every label in it.
bool showsVisibleText(const QWidget &widget, const QString &text)
{
    const QList<QLabel *> labels = widget.findChildren<QLabel *>();
    const QList<ElidedLabel *> elided = widget.findChildren<ElidedLabel *>();
    return std::ranges::any_of(labels, [&](const QLabel *label) { return label->isVisibleTo(&widget) && label->text() == text; })
        || std::ranges::any_of(elided,
                               [&](const ElidedLabel *label) { return label->isVisibleTo(&widget) && label->text() == text; });
}

// Meetings on disk, their parsed recordings and a column over the base's workspace. Nothing is
// listed until a test imports the Inbox folder.
class SidebarColumnTest : public RecordingListTest {
protected:
    SidebarColumnTest()
        : RecordingListTest([](WorkspaceControllersOnDemand &workspace) { controllers(workspace); })
    {
    }

    // Writes the folders without importing them. The parsed recordings are kept as the values the
    // tests open, save transcripts for and compare with.
    void SetUp() override
    {
        standup = parsed(folders.meeting(QStringLiteral("Inbox/Standup"), at(9)));
        review = parsed(folders.meeting(QStringLiteral("Inbox/Review"), at(10)));
    }

    // Flushes on each call, so a waitUntil condition that reads through here flushes again on
    // every round and sees what a worker has delivered since.
    SidebarColumn &column()
    {
        m_column.flush();
        return m_column;
    }

    // Null both when no sidebar is current and when the current one is of another type, so one
    // assertion covers both.
    template <typename Sidebar>
    Sidebar *shownSidebar()
    {
        return qobject_cast<Sidebar *>(column().currentSidebar());
    }

    // Checks both segments, so a picker with both or neither checked fails. A hidden picker gives
    // false for either argument: pickerShows(false) means Recordings is selected, and is not the
    // opposite of pickerShows(true).
    bool pickerShows(bool transcripts)
    {
        SegmentedPicker *picker = column().sectionPicker();
        return picker->isVisibleTo(&m_column) && picker->segment(transcriptsSection)->isChecked() == transcripts
            && picker->segment(recordingsSection)->isChecked() == !transcripts;
    }

    MeetingRecording standup;
    MeetingRecording review;

private:
    // Built after the base class has made the workspace and destroyed before it, which the
    // references inside the column depend on.
    SidebarColumn m_column{controllers(*workspace)};
};

// The two meetings of SetUp exist on disk here, but no import has run, so the column has neither a
// picker nor a sidebar.
TEST_F(SidebarColumnTest, WithNothingListedOnlyTheStatusLineShows)
{
    EXPECT_FALSE(column().sectionPicker()->isVisibleTo(&column()));
    EXPECT_EQ(column().currentSidebar(), nullptr);
    EXPECT_TRUE(showsVisibleText(column(), QStringLiteral("No recording loaded")));
}

TEST_F(SidebarColumnTest, TheSidebarFollowsTheListTheRecordingAndTheArchive)
{
    // One transcript is saved before the import. It gives the "Saved transcript" metric its value,
    // the archive its count of 1 and the search below its result.
    saveTranscript(review);
    importAndWait(folders.path(QStringLiteral("Inbox")));
    ASSERT_TRUE(shownSidebar<RecordingChoiceSidebar>());
    EXPECT_TRUE(showsVisibleText(column(), QStringLiteral("2 found")));
    EXPECT_TRUE(pickerShows(false));

    // The sample is counted apart from the folder's meetings: "2 found" turns into "2 plus
    // sample", not into 3.
    installSample();
    QCoro::waitFor(workspace->recordingImport().loadRememberedRecordingSourcesInBackground(false));
    EXPECT_TRUE(showsVisibleText(column(), QStringLiteral("2 plus sample")));

    openRecordingAndWait(*workspace, review);
    ASSERT_TRUE(shownSidebar<RecordingSummarySidebar>());
    EXPECT_TRUE(pickerShows(false));
    EXPECT_TRUE(showsVisibleText(column(), QStringLiteral("Review")));
    const QList<SidebarMetric *> metrics = column().findChildren<SidebarMetric *>();
    // Searches by the result of title(), then checks visibility on its own, since a metric can be
    // found among the children while it is hidden.
    const auto saved = std::ranges::find(metrics, QStringLiteral("Saved transcript"), &SidebarMetric::title);
    ASSERT_NE(saved, metrics.end());
    EXPECT_TRUE((*saved)->isVisibleTo(&column()));
    EXPECT_EQ((*saved)->value(), QStringLiteral("In the Quorvane archive"));

    // The reveal button reveals the recording shown.
    for (QPushButton *button : column().findChildren<QPushButton *>())
        if (button->isVisibleTo(&column()) && button->text() == QStringLiteral("Reveal in File Manager"))
            button->click();
    // The whole list is compared, so a second visible button of that name, or a second reveal from
    // one click, would fail here.
    EXPECT_EQ(fixture.platform->revealedFiles, (QStringList{review.transcriptionCandidates().first().path}));

    // Choosing Transcripts closes the recording and shows the archive with its count.
    column().sectionPicker()->segment(transcriptsSection)->click();
    EXPECT_EQ(workspace->recordings().recording(), std::nullopt);
    EXPECT_TRUE(workspace->navigation().isViewingArchiveSearch());
    ASSERT_TRUE(shownSidebar<TranscriptArchiveSidebar>());
    EXPECT_TRUE(pickerShows(true));
    workspace->archiveSearch().refreshSavedTranscriptCount();
    // Counted on a worker.
    ASSERT_TRUE(waitUntil([&] { return workspace->archiveSearch().savedTranscriptCount() == 1; }));
    EXPECT_TRUE(showsVisibleText(column(), QStringLiteral("1 saved")));

    // A transcript opened from the archive whose recording is listed shows that recording, under Transcripts.
    workspace->archiveSearch().updateArchiveSearchQuery(QStringLiteral("Review"));
    // Results arrive later than the query, and first() must not be called on an empty list.
    ASSERT_TRUE(waitUntil([&] { return !workspace->archiveSearch().archiveSearchResults().isEmpty(); }));
    QCoro::waitFor(
        workspace->archiveSearch().openArchiveSearchResult(workspace->archiveSearch().archiveSearchResults().first()));
    // The same type of sidebar as for a recording opened from the list. What differs is the
    // picker, which now stays on Transcripts.
    ASSERT_TRUE(shownSidebar<RecordingSummarySidebar>());
    EXPECT_TRUE(pickerShows(true));

    column().sectionPicker()->segment(recordingsSection)->click();
    ASSERT_TRUE(shownSidebar<RecordingChoiceSidebar>());
    EXPECT_TRUE(pickerShows(false));
    settle();
}

// Something is open in each half, a recording and then a transcript found by search. A click
// handled as a fresh choice would close it, as the change of section does in the test above.
TEST_F(SidebarColumnTest, AClickOnTheSelectedSectionDoesNothing)
{
    saveTranscript(review);
    importAndWait(folders.path(QStringLiteral("Inbox")));
    openRecordingAndWait(*workspace, review);
    column().sectionPicker()->segment(recordingsSection)->click();
    EXPECT_EQ(workspace->recordings().recording(), review) << "the recording stays open";
    EXPECT_TRUE(pickerShows(false));

    column().sectionPicker()->segment(transcriptsSection)->click();
    ASSERT_TRUE(workspace->navigation().isViewingArchiveSearch());
    workspace->archiveSearch().updateArchiveSearchQuery(QStringLiteral("Review"));
    ASSERT_TRUE(waitUntil([&] { return !workspace->archiveSearch().archiveSearchResults().isEmpty(); }));
    QCoro::waitFor(
        workspace->archiveSearch().openArchiveSearchResult(workspace->archiveSearch().archiveSearchResults().first()));
    column().sectionPicker()->segment(transcriptsSection)->click();
    // Asks for the opened result, not just for the archive: falling back to the list of results
    // would also leave Transcripts selected.
    EXPECT_TRUE(workspace->navigation().isViewingArchiveSearchResult()) << "the transcript from the search stays open";
    EXPECT_TRUE(pickerShows(true));
    settle();
}

// The lookup of the saved file is kept between refreshes; a transcript saved for the open recording still
// shows at once.
TEST_F(SidebarColumnTest, TheSavedTranscriptShowsOnceTheOpenRecordingHasOne)
{
    importAndWait(folders.path(QStringLiteral("Inbox")));
    // Empty when the metric is absent and when it is hidden, so the check before the save holds
    // either way.
    const auto savedMetric = [&]() -> std::optional<QString> {
        const QList<SidebarMetric *> metrics = column().findChildren<SidebarMetric *>();
        const auto saved = std::ranges::find(metrics, QStringLiteral("Saved transcript"), &SidebarMetric::title);
        if (saved == metrics.end() || !(*saved)->isVisibleTo(&column()))
            return std::nullopt;
        return (*saved)->value();
    };
    // Opened once with nothing saved, so that a kept lookup would hold the answer "none" when the
    // transcript is saved below.
    openRecordingAndWait(*workspace, standup);
    ASSERT_TRUE(shownSidebar<RecordingSummarySidebar>());
    EXPECT_EQ(savedMetric(), std::nullopt);

    saveTranscript(standup);
    openRecordingAndWait(*workspace, standup);
    ASSERT_TRUE(workspace->shownTranscript().transcript().has_value());
    // As the lookup of the saved files on a worker finds it.
    EXPECT_TRUE(waitUntil([&] { return savedMetric() == QStringLiteral("In the Quorvane archive"); }))
        << savedMetric().value_or(QString()).toStdString();
}

// A saved transcript damaged after the archive's unreadable files were last listed, then opened: the sidebar's
// status says it could not be read, never the reader's whole message with the file's 64-digit name.
TEST_F(SidebarColumnTest, ADamagedTranscriptOpenedIsToldUnreadableWithoutItsFileName)
{
    importAndWait(folders.path(QStringLiteral("Inbox")));
    saveTranscript(standup);
    workspace->recordings().refreshSavedTranscriptFiles();
    openRecordingAndWait(*workspace, standup);
    ASSERT_TRUE(waitUntil([&] { return workspace->recordings().currentSavedTranscriptURL().has_value(); }));
    const QString file = *workspace->recordings().currentSavedTranscriptURL();
    // The archive is counted while the file is still whole, and its list of unreadable files is
    // checked to be empty. The damage below therefore comes after that listing.
    workspace->archiveSearch().refreshSavedTranscriptCountInBackground();
    ASSERT_TRUE(waitUntil([&] { return workspace->archiveSearch().savedTranscriptCount() == 1; }));
    ASSERT_TRUE(workspace->archiveSearch().unreadableTranscriptFiles().isEmpty());
    // Read before the file is overwritten, because the write gives it a new modification time.
    const QDateTime saved = QFileInfo(file).lastModified().toUTC();
    // The JSON breaks off inside a string, so it cannot be parsed.
    ASSERT_TRUE(writeFileAtomically(file, "{\"title\": \"half a record"));
    // Damaged within the second it was saved in, as a crash during the next write may leave it.
    QFile damaged(file);
    // ReadWrite keeps the broken content, where WriteOnly alone would truncate it. The file has to
    // be open for its time to be set.
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    // Cuts the milliseconds off: a file saved at 12:00:07.320 gives 12:00:07.000. The next step
    // sets 12:00:07.500, or 12:00:07.400 if it was saved at exactly .500. The time thus always
    // differs from the saved one but stays within its second, so a comparison by whole seconds
    // would miss the change.
    const QDateTime second = saved.addMSecs(-saved.time().msec());
    ASSERT_TRUE(damaged.setFileTime(second.addMSecs(saved.time().msec() == 500 ? 400 : 500),
                                    QFileDevice::FileModificationTime));
    damaged.close();

    openRecordingAndWait(*workspace, standup);
    ASSERT_EQ(workspace->recordings().shownStatus(standup, standup.recordingID()), RecordingStatus::needsAttention);
    const auto metric = [&](const QString &title) {
        const QList<SidebarMetric *> metrics = column().findChildren<SidebarMetric *>();
        const auto found = std::ranges::find(metrics, title, &SidebarMetric::title);
        return found != metrics.end() ? (*found)->value() : QString();
    };
    // The status is compared whole, so a file name anywhere in it would fail.
    EXPECT_TRUE(waitUntil([&] {
        return metric(QStringLiteral("Status"))
            == QStringLiteral("Needs attention: Quorvane could not read the saved transcript. It was left unchanged.");
    })) << metric(QStringLiteral("Status")).toStdString();
    EXPECT_EQ(metric(QStringLiteral("Saved transcript")), QStringLiteral("Saved transcript unreadable"));
}

// A meeting's audio deleted after its folder was read: the sidebar learns it off the window's thread and
// stops naming the file; another recording whose file is there is named again.
TEST_F(SidebarColumnTest, MediaDeletedSinceTheFolderWasReadIsShownMissing)
{
    importAndWait(folders.path(QStringLiteral("Inbox")));
    const auto transcriptionSource = [&] {
        const QList<SidebarMetric *> metrics = column().findChildren<SidebarMetric *>();
        const auto source = std::ranges::find(metrics, QStringLiteral("Transcription source"), &SidebarMetric::title);
        return source != metrics.end() ? (*source)->value() : QString();
    };
    // The path was read at import. Deleting the file now leaves the listed recording still naming
    // it.
    const QString audio = standup.transcriptionCandidates().first().path;
    ASSERT_TRUE(QFile::remove(audio)) << audio.toStdString();

    openRecordingAndWait(*workspace, standup);
    ASSERT_TRUE(shownSidebar<RecordingSummarySidebar>());
    EXPECT_TRUE(waitUntil([&] { return transcriptionSource() == QStringLiteral("Media missing"); }))
        << transcriptionSource().toStdString();

    // The second recording still has its audio, so a "missing" verdict carried over from the first
    // would show here.
    openRecordingAndWait(*workspace, review);
    EXPECT_TRUE(waitUntil([&] { return transcriptionSource().startsWith(QStringLiteral("Review.m4a")); }))
        << transcriptionSource().toStdString();
    EXPECT_FALSE(transcriptionSource().contains(QStringLiteral("missing")));
}

// The sidebar's controllers with the transcription, which the test runs behind the lists.
class SectionPickerDuringTranscriptionTest : public TranscriptionWorkspaceTest {
protected:
    // Adds the transcription to the column's own controllers, which do not include it.
    SectionPickerDuringTranscriptionTest()
        : TranscriptionWorkspaceTest(ViewControllers([](WorkspaceControllersOnDemand &workspace) {
            controllers(workspace);
            workspace.transcription();
        }))
    {
    }
};

TEST_F(SectionPickerDuringTranscriptionTest, TheSegmentsLeadAwayWhileATranscriptionRuns)
{
    folders.meeting(QStringLiteral("Inbox/Weekly"), at(9));
    folders.meeting(QStringLiteral("Inbox/Monthly"), at(10));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    openRecordingAndWait(*workspace, listed(QStringLiteral("Weekly")));
    // Made after the recording is open, so it must take its first state from the controllers
    // instead of from a change. As a local it goes before the fixture's workspace.
    SidebarColumn column(controllers(*workspace));
    column.flush();

    // Set before the run starts. A minute, 60000 ms, is far longer than the clicks below take, so
    // the run is still going when they are checked.
    const ScopedEnvironment sleep("WHISPER_STAND_IN_SLEEP_MS", "60000");
    workspace->transcription().transcribe();
    ASSERT_TRUE(workspace->transcription().isTranscribing());
    column.sectionPicker()->segment(transcriptsSection)->click();
    EXPECT_TRUE(workspace->navigation().isViewingArchiveSearch());
    EXPECT_EQ(column.sectionPicker()->selectedIndex(), transcriptsSection);
    column.sectionPicker()->segment(recordingsSection)->click();
    EXPECT_FALSE(workspace->navigation().isViewingArchiveSearch());
    EXPECT_EQ(column.sectionPicker()->selectedIndex(), recordingsSection);
    EXPECT_TRUE(workspace->transcription().isTranscribing()) << "the run goes on behind the lists";

    // Cancelling does not end the run at once, so the test waits for its end before the column and
    // the workspace are torn down.
    workspace->transcription().cancelTranscription();
    ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isTranscribing(); }, 60000));
}

} // namespace
