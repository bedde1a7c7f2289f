// The recording inbox over a view model with real meeting folders: its cards, the filter and its count, the
// batch button's wording, the watched-folder box, and what a click on a card or on "Remove Sample" does.

#include "BackgroundWorkWaiting.h"
#include "EventLoopWaiting.h"
#include "MediaFixtures.h"
#include "TranscriptBuilders.h"
#include "TranscriptionWorkspaceTest.h"
#include "platform/FileContents.h"
#include "services/SampleArchiveProvider.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "views/inbox/RecordingChoiceListModel.h"
#include "views/inbox/RecordingChoiceListView.h"
#include "views/inbox/WatchedFoldersStatusBox.h"
#include "views/widgets/CollapsibleTextButton.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/SymbolLabel.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingInboxFilter.h"
#include "workspace/RecordingsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/TranscriptionController.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <qcoro/qcorotask.h>

namespace {

RecordingChoiceListView::Controllers listControllers(WorkspaceControllersOnDemand &workspace)
{
    return RecordingChoiceListView::Controllers{
        .archiveSearch = workspace.archiveSearch(),
        .autoTranscriptionQueue = workspace.autoTranscriptionQueue(),
        .recordingOpening = workspace.recordingOpening(),
        .recordings = workspace.recordings(),
        .sampleArchive = workspace.sampleArchive(),
        .shownTranscript = workspace.shownTranscript(),
        .transcription = workspace.transcription(),
    };
}

// The fixture does not build the view. A test lays out its folders and imports them first, then
// calls showView or builds a view on a parent of its own, and only then may it use the helpers
// that read the view.
class RecordingChoiceListViewTest : public TranscriptionWorkspaceTest {
protected:
    // The result of listControllers is dropped here; what counts is that the call asks the
    // workspace for each controller the view takes.
    RecordingChoiceListViewTest()
        : TranscriptionWorkspaceTest(
              ViewControllers([](WorkspaceControllersOnDemand &workspace) { listControllers(workspace); }))
    {
    }

    // The view's refresh runs from the event loop after the changes that asked for it.
    static void refreshed() { QCoreApplication::processEvents(); }

    // Read from the model, so the names are those that pass the filter, in the order of the cards.
    QStringList listedNames() const
    {
        QStringList names;
        for (const RecordingChoiceRow &row : view->model()->rows())
            names.append(row.recording.folderName);
        return names;
    }

    // The folder must be listed. The reference points into the model's own rows, so ask again
    // after a refresh instead of keeping it.
    const RecordingChoiceRow &card(const QString &folderName) const
    {
        const QList<RecordingChoiceRow> &rows = view->model()->rows();
        const auto found = std::ranges::find(rows, folderName, [](const RecordingChoiceRow &row) {
            return row.recording.folderName;
        });
        EXPECT_NE(found, rows.end()) << folderName.toStdString();
        return *found;
    }

    QStringList filterItems() const
    {
        auto *filter = view->findChild<QComboBox *>();
        QStringList items;
        for (int i = 0; i < filter->count(); ++i)
            items.append(filter->itemText(i));
        return items;
    }

    // The item is matched by its whole text, and the pending item's text includes its count. As
    // with a real choice, activated has to be emitted, since setCurrentIndex does not do so.
    void chooseFilter(const QString &item) const
    {
        auto *filter = view->findChild<QComboBox *>();
        const int index = filterItems().indexOf(item);
        ASSERT_GE(index, 0) << item.toStdString();
        filter->setCurrentIndex(index);
        emit filter->activated(index);
        refreshed();
    }

    // Finds a button by the text it has now, or gives null. The batch button changes its wording,
    // so this also serves to check which wording is in place.
    QPushButton *button(const QString &text) const
    {
        for (QPushButton *candidate : view->findChildren<QPushButton *>()) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

    // A label counts only if it and its parents are shown, so the text of a hidden empty state is
    // not found.
    bool showsText(const QString &text) const
    {
        return std::ranges::any_of(view->findChildren<QLabel *>(),
                                   [&](QLabel *label) { return label->isVisible() && label->text() == text; });
    }

    // The click goes to the viewport because visualRect answers in its coordinates. It lands near
    // the card's lower left: a card at x 0, y 100 and 80 high has its bottom left at (0, 179), so
    // the click is at (30, 171).
    void clickCard(int row) const
    {
        QListView *list = view->listView();
        const QRect card = list->visualRect(view->model()->index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, card.bottomLeft() + QPoint(30, -8));
    }

    RecordingChoiceListView::Controllers controllers() const { return listControllers(*workspace); }

    // Call this after the imports a test starts from; what is imported later needs refreshed()
    // before the cards are read. The model tester is a child of the model and goes with it.
    void showView()
    {
        // The imported list's saved transcripts are looked up by a worker after the import ends.
        ASSERT_TRUE(waitForBackgroundWork());
        view = std::make_unique<RecordingChoiceListView>(controllers());
        // Every change the model announces is checked against what it holds then; a broken one ends the test.
        new QAbstractItemModelTester(view->model(), QAbstractItemModelTester::FailureReportingMode::Fatal, view->model());
        // A fixed size keeps card rectangles and scroll ranges from depending on the size the view
        // would choose for itself.
        view->resize(900, 700);
        view->show();
        refreshed();
    }

    // As a member of the derived class it is destroyed before the base fixture, so the view is
    // gone before the workspace whose controllers it uses.
    std::unique_ptr<RecordingChoiceListView> view;
};

} // namespace

TEST_F(RecordingChoiceListViewTest, CardsFollowTheStatusesAndTheFirstUserRecordingIsTheLatest)
{
    const MeetingRecording sample = installSample();
    ASSERT_TRUE(workspace->store().transcripts().saveSample(SampleArchiveProvider(fixture.archive).transcript(sample, fixture.now)));
    folders.meeting(QStringLiteral("Inbox/Plain"), at(9));
    const MeetingRecording saved = parsed(folders.meeting(QStringLiteral("Inbox/Saved"), at(10)));
    saveTranscript(saved);
    writeTextFile(folders.path(QStringLiteral("Inbox/Silent/chat.txt")), "09:00 From Alice to Everyone: hello");
    // The time is set after the chat file is written, because creating a file in a folder changes
    // the folder's own modification time.
    ASSERT_TRUE(setModificationTime(folders.path(QStringLiteral("Inbox/Silent")), at(12)));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    showView();

    // The sample stands first whatever its date. The others follow from the newest to the oldest,
    // by their hours 12, 10 and 9.
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("Product Planning"), QStringLiteral("Silent"),
                                          QStringLiteral("Saved"), QStringLiteral("Plain")}));
    EXPECT_TRUE(showsText(QStringLiteral("Choose a Recording")));
    EXPECT_TRUE(showsText(QStringLiteral("Choose an imported meeting or explore the included sample.")));

    const RecordingChoiceRow &sampleCard = card(QStringLiteral("Product Planning"));
    EXPECT_TRUE(sampleCard.isIncludedSample);
    EXPECT_FALSE(sampleCard.isLatest);
    EXPECT_TRUE(sampleCard.details().contains(RecordingChoiceDetail{QStringLiteral("checkmark.circle.fill"),
                                                                 QStringLiteral("Transcript saved")}));

    const RecordingChoiceRow &silent = card(QStringLiteral("Silent"));
    // The latest mark goes to the first card after the sample, even though this recording has
    // nothing to transcribe.
    EXPECT_TRUE(silent.isLatest);
    EXPECT_EQ(silent.details().first().text, QStringLiteral("No transcribable media"));
    EXPECT_EQ(silent.details().at(1).text, QStringLiteral("1 text file"));
    EXPECT_EQ(silent.details().last().text, QStringLiteral("Needs attention: No usable transcription source found."));

    const RecordingChoiceRow &savedCard = card(QStringLiteral("Saved"));
    EXPECT_FALSE(savedCard.isLatest);
    // The two similar wordings are separate facts. "Saved transcript" tells that a transcript file
    // was found, while "Transcript saved" is the recording's status, which stands last on the
    // card. A card can show the first beside a status that needs attention.
    EXPECT_TRUE(savedCard.details().contains(
        RecordingChoiceDetail{QStringLiteral("doc.text.fill"), QStringLiteral("Saved transcript")}));
    EXPECT_EQ(savedCard.details().last().text, QStringLiteral("Transcript saved"));

    const RecordingChoiceRow &plain = card(QStringLiteral("Plain"));
    EXPECT_TRUE(plain.details().first().text.startsWith(QStringLiteral("Plain.m4a · ")));
    EXPECT_NE(plain.details().last().text, QStringLiteral("Transcript saved"));

    // A status that changes reaches its card in place.
    workspace->recordings().saveStatus(RecordingStatus::needsAttention, plain.recording,
                                       QStringLiteral("Transcription failed."));
    refreshed();
    // The card is asked for again, since the refresh may have replaced the row that the earlier
    // reference pointed to.
    EXPECT_EQ(card(QStringLiteral("Plain")).details().last().text, QStringLiteral("Needs attention: Transcription failed."));
}

TEST_F(RecordingChoiceListViewTest, AClickOnACardOpensItsRecordingAndRemoveSampleOnlyRemovesTheSample)
{
    const MeetingRecording sample = installSample();
    ASSERT_TRUE(workspace->store().transcripts().saveSample(SampleArchiveProvider(fixture.archive).transcript(sample, fixture.now)));
    folders.meeting(QStringLiteral("Inbox/Monday"), at(9));
    folders.meeting(QStringLiteral("Inbox/Tuesday"), at(10));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    showView();
    ASSERT_EQ(listedNames().size(), 3);

    // One button, on the sample's card alone.
    const QList<QPushButton *> removeButtons =
        view->findChildren<QPushButton *>(QStringLiteral("remove-included-sample"));
    ASSERT_EQ(removeButtons.size(), 1);
    QPushButton *remove = removeButtons.first();
    EXPECT_EQ(remove->text(), QStringLiteral("Remove Sample"));
    EXPECT_TRUE(remove->isVisible());
    // Row 0 is the sample. The two rectangles are compared as they are, which works only while the
    // button's coordinates start where those of the viewport do.
    const QRect sampleCard = view->listView()->visualRect(view->model()->index(0));
    EXPECT_TRUE(sampleCard.contains(remove->geometry())) << "the button sits on the sample's card";

    QTest::mouseClick(remove, Qt::LeftButton);
    // The sample's files go on a worker; the list follows once they are gone.
    ASSERT_TRUE(waitUntil([&] { return !workspace->recordings().hasIncludedSampleRecording(); }));
    refreshed();
    // The button lies on a card, and a click on a card opens its recording, so the click must end
    // at the button.
    EXPECT_EQ(workspace->recordings().recording(), std::nullopt) << "removing does not open the sample";
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("Tuesday"), QStringLiteral("Monday")}));
    EXPECT_TRUE(view->findChildren<QPushButton *>(QStringLiteral("remove-included-sample")).isEmpty());
    EXPECT_TRUE(showsText(QStringLiteral("Quorvane found multiple meetings in this folder.")));

    // With the sample gone Tuesday, the newer one, is row 0 and Monday is row 1.
    clickCard(1);
    ASSERT_TRUE(workspace->recordings().recording());
    EXPECT_EQ(workspace->recordings().recording()->folderName, QStringLiteral("Monday"));
}

TEST_F(RecordingChoiceListViewTest, TheFilterCountsThePendingRecordingsAndChangesTheBatchWording)
{
    folders.meeting(QStringLiteral("Inbox/Plain"), at(9));
    saveTranscript(parsed(folders.meeting(QStringLiteral("Inbox/Saved"), at(10))));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    showView();

    // Only the second item has a count: Plain is pending and Saved is not, hence 1.
    EXPECT_EQ(filterItems(), (QStringList{QStringLiteral("All"), QStringLiteral("New & pending (1)"),
                                          QStringLiteral("Saved"), QStringLiteral("Needs attention")}));
    EXPECT_EQ(view->findChild<QComboBox *>()->accessibleName(), QStringLiteral("Inbox filter"));
    EXPECT_TRUE(button(QStringLiteral("Transcribe Remaining")));

    chooseFilter(QStringLiteral("New & pending (1)"));
    EXPECT_EQ(workspace->recordings().inboxFilter(), RecordingInboxFilter::newAndPending);
    EXPECT_EQ(listedNames(), QStringList{QStringLiteral("Plain")});
    // The wording follows the filter; the batch it starts does not.
    EXPECT_TRUE(button(QStringLiteral("Transcribe Pending")));

    chooseFilter(QStringLiteral("Saved"));
    EXPECT_EQ(listedNames(), QStringList{QStringLiteral("Saved")});
    EXPECT_TRUE(button(QStringLiteral("Transcribe Remaining")));

    // Nothing passes: the header stays, and the empty state stands where the cards were.
    chooseFilter(QStringLiteral("Needs attention"));
    EXPECT_TRUE(listedNames().isEmpty());
    EXPECT_FALSE(view->listView()->isVisible());
    EXPECT_TRUE(showsText(QStringLiteral("No recordings in this view")));
    EXPECT_TRUE(showsText(QStringLiteral("Choose another inbox filter.")));
    EXPECT_TRUE(showsText(QStringLiteral("Choose a Recording")));

    // Once the recording is saved too nothing is pending, and the count says 0.
    workspace->recordings().saveStatus(RecordingStatus::transcriptSaved, listed(QStringLiteral("Plain")), std::nullopt);
    refreshed();
    // The 0 comes from the status alone, as no transcript file was written for Plain. The item
    // keeps its place in the list while its text changes.
    EXPECT_EQ(filterItems().at(1), QStringLiteral("New & pending (0)"));
}

TEST_F(RecordingChoiceListViewTest, TheUnfilteredBatchButtonIsOffWhenNoCardLeftHasMediaToTranscribe)
{
    // Neither the sample, nor a saved recording, nor one without media gives the batch anything to do.
    const MeetingRecording sample = installSample();
    ASSERT_TRUE(workspace->store().transcripts().saveSample(SampleArchiveProvider(fixture.archive).transcript(sample, fixture.now)));
    // From here on each card has its own reason to be passed over: the sample is never part of the
    // batch, this one has its transcript, and the next has no media.
    saveTranscript(parsed(folders.meeting(QStringLiteral("Inbox/Saved"), at(10))));
    meetingWithoutMedia(QStringLiteral("Inbox/Notes"), at(11));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    showView();
    ASSERT_EQ(listedNames().size(), 3);

    QPushButton *batch = button(QStringLiteral("Transcribe Remaining"));
    ASSERT_TRUE(batch);
    EXPECT_FALSE(batch->isEnabled());
    EXPECT_FALSE(workspace->transcription().canTranscribeAll()) << "the cards and the archive agree";

    // A recording with media and no transcript turns it on.
    folders.meeting(QStringLiteral("Inbox/Plain"), at(12));
    // Importing the same folder again adds just the new meeting, so the three cards become four
    // and none is doubled.
    importAndWait(folders.path(QStringLiteral("Inbox")));
    refreshed();
    ASSERT_EQ(listedNames().size(), 4);
    // This is the pointer taken before the second import, so the view has to switch on the button
    // it already has.
    EXPECT_TRUE(batch->isEnabled());
    EXPECT_TRUE(workspace->transcription().canTranscribeAll());
}

TEST_F(RecordingChoiceListViewTest, TheBatchShowsItsProgressWhileItRunsAndItsSummaryAfterwards)
{
    folders.meeting(QStringLiteral("Inbox/Plain"), at(9));
    folders.meeting(QStringLiteral("Inbox/Other"), at(10));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    showView();
    // Nothing is saved yet, so the wording is "All"; with a saved recording in the list it would
    // be "Remaining".
    QPushButton *batch = button(QStringLiteral("Transcribe All"));
    ASSERT_TRUE(batch);
    EXPECT_TRUE(batch->isEnabled());
    auto *progress = view->findChild<SymbolLabel *>(QStringLiteral("batch-progress"));
    EXPECT_FALSE(progress->isVisible());

    // Set before the click, so that the batch is still under way while its progress is checked.
    // The test does not sit the delay out but cancels the run.
    const ScopedEnvironment sleep("WHISPER_STAND_IN_SLEEP_MS", "60000");
    QTest::mouseClick(batch, Qt::LeftButton);
    // The progress text is absent until the batch starts, hence value_or. The end " of 2" shows
    // that both recordings were counted in.
    ASSERT_TRUE(waitUntil([&] {
        return workspace->transcription().batchProgressText().value_or(QString()).contains(QStringLiteral(" of 2"));
    }));
    refreshed();
    EXPECT_EQ(batch->text(), QStringLiteral("Transcribing"));
    EXPECT_FALSE(batch->isEnabled());
    EXPECT_TRUE(progress->isVisible());
    EXPECT_TRUE(progress->text().contains(QStringLiteral(" of 2"))) << progress->text().toStdString();
    EXPECT_EQ(progress->symbol(), QStringLiteral("clock"));

    workspace->transcription().cancelTranscription();
    // The limit of 30000 ms is half the delay set above, so the wait succeeds only if cancelling
    // cuts the run short.
    ASSERT_TRUE(waitUntil([&] { return !workspace->transcription().isBatchTranscribing(); }, 30000));
    refreshed();
    EXPECT_EQ(batch->text(), QStringLiteral("Transcribe All"));
    // The controller keeps a progress text after the batch has ended, and the label must show that
    // very text with another symbol.
    ASSERT_TRUE(workspace->transcription().batchProgressText());
    EXPECT_EQ(progress->text(), *workspace->transcription().batchProgressText()) << "the summary stays";
    EXPECT_EQ(progress->symbol(), QStringLiteral("checkmark.circle"));
}

TEST_F(RecordingChoiceListViewTest, TheWatchedFolderBoxListsOnlyWatchedFoldersWithTheirState)
{
    folders.meeting(QStringLiteral("Inbox/Plain"), at(9));
    folders.meeting(QStringLiteral("Inbox/Other"), at(10));
    folders.meeting(QStringLiteral("Archive/Old"), at(8));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    showView();
    auto *box = view->findChild<WatchedFoldersStatusBox *>();
    EXPECT_FALSE(box->isVisible()) << "no watched folder: no box";

    // The sources are made by hand and given straight to the box, so no folder is really watched
    // and the paths under /media need not exist.
    RecordingSource watched = RecordingSource::forFolder(folders.path(QStringLiteral("Inbox")));
    watched.isWatching = true;
    RecordingSource checked = watched;
    // Id and path are changed together, so that the copy is a source of its own and not the first
    // one again.
    checked.id = checked.path = QStringLiteral("/media/Checked");
    // Stored in UTC but expected in local time: where the clock is two hours ahead of UTC, 07:41
    // is stored and the box must still say 9:41.
    checked.lastScanAt = QDateTime(QDate(2026, 3, 2), QTime(9, 41), Qt::LocalTime).toUTC();
    // Copied from the checked source, so it has both a time of its last check and an error. That
    // is what puts the order of the two to the test.
    RecordingSource failing = checked;
    failing.id = failing.path = QStringLiteral("/media/Failing");
    failing.lastError = QStringLiteral("The folder is gone.");
    const RecordingSource unwatched = RecordingSource::forFolder(folders.path(QStringLiteral("Archive")));

    // The unwatched folder stands between watched ones, so leaving it out must not disturb the
    // order of the rest.
    box->setSources({watched, unwatched, checked, failing});
    EXPECT_TRUE(box->isVisible());
    QStringList names;
    for (ElidedLabel *name : box->findChildren<ElidedLabel *>(QStringLiteral("watched-folder-name")))
        names.append(name->text());
    EXPECT_EQ(names, (QStringList{QStringLiteral("Inbox"), QStringLiteral("Checked"), QStringLiteral("Failing")}));
    EXPECT_EQ(WatchedFoldersStatusBox::stateText(watched), QStringLiteral("Waiting for first check"));
    EXPECT_EQ(WatchedFoldersStatusBox::stateText(checked),
              QStringLiteral("Checked ") + QLocale().toString(QTime(9, 41), QLocale::ShortFormat));
    EXPECT_EQ(WatchedFoldersStatusBox::stateText(failing), QStringLiteral("The folder is gone.")) << "the error wins";
}

TEST_F(RecordingChoiceListViewTest, ANarrowListKeepsItsTitleWholeAndEachWatchedStateTrailingOnOneLine)
{
    folders.meeting(QStringLiteral("Inbox/Plain"), at(9));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    // As in the detail area, the list gets the width it is given, whatever it would like.
    QWidget detailArea;
    detailArea.resize(1000, 700);
    view = std::make_unique<RecordingChoiceListView>(controllers(), &detailArea);
    detailArea.show();
    // Events are handled twice, so that layout work posted during the first round is also done
    // before anything is measured.
    const auto giveWidth = [&](int width) {
        view->setGeometry(0, 0, width, 700);
        refreshed();
        refreshed();
    };
    giveWidth(900);
    const QList<QLabel *> labels = view->findChildren<QLabel *>();
    const auto titled = std::ranges::find(labels, QStringLiteral("Choose a Recording"), &QLabel::text);
    ASSERT_NE(titled, labels.end());
    QLabel *title = *titled;
    auto *batch = view->findChild<CollapsibleTextButton *>();
    ASSERT_TRUE(batch);
    EXPECT_FALSE(batch->isTextCollapsed());

    // A little short of the room the title, the narrowest filter and the whole button take side by side.
    auto *filter = view->findChild<QComboBox *>();
    // The sum is taken while the button still shows its text, so its size hint is that of the
    // whole button. With a title of 200, a filter of 100 and a button of 150 they need 534 pixels,
    // and the view gets 20 fewer, 514.
    const int tight = 24 + title->sizeHint().width() + 18 + filter->minimumWidth() + 18 + batch->sizeHint().width() + 24 - 20;
    giveWidth(tight);
    // The button's text is what gives way, and the title keeps its full width.
    EXPECT_GE(title->width(), title->sizeHint().width()) << "the title is cut";
    EXPECT_TRUE(batch->isTextCollapsed());
    EXPECT_GE(batch->width(), batch->sizeHint().width());
    // Going back to the full width shows that the text returns and is not lost after the first
    // squeeze.
    giveWidth(900);
    EXPECT_FALSE(batch->isTextCollapsed());

    // A name this long competes with the state for the line, so a layout that favoured the name
    // would cut or wrap the state.
    RecordingSource failing = RecordingSource::forFolder(QStringLiteral("/media/A folder with a rather long name of its own"));
    failing.isWatching = true;
    failing.lastError = QStringLiteral("The folder is gone.");
    auto *box = view->findChild<WatchedFoldersStatusBox *>();
    box->setSources({failing});
    giveWidth(tight);
    auto *state = box->findChild<SymbolLabel *>(QStringLiteral("watched-folder-state"));
    ASSERT_TRUE(state);
    // Two lines of text take at least twice the font height. With a height of 16 the label may
    // have up to 31 pixels, and 32 would already fail.
    EXPECT_LE(state->height(), 2 * state->fontMetrics().height() - 1) << "on one line";
    // The label's right edge is turned into the box's coordinates and must end 12 pixels short of
    // the box's own edge.
    EXPECT_EQ(state->mapTo(box, QPoint(state->width(), 0)).x(), box->width() - 12) << "trailing";
    EXPECT_GE(state->width(), state->sizeHint().width());
    // The view is a child of the local detailArea but is owned by the fixture's pointer. It must
    // go before detailArea leaves scope, or the parent would delete it and the pointer would do so
    // a second time.
    view.reset();
}

TEST_F(RecordingChoiceListViewTest, TheListScrollsOnlyWhenItMustAndKeepsItsPlaceUnlessAFolderIsImported)
{
    folders.meeting(QStringLiteral("Inbox/Meeting 20"), at(20));
    folders.meeting(QStringLiteral("Inbox/Meeting 21"), at(21));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    showView();
    ASSERT_EQ(view->model()->rowCount(), 2);
    QScrollBar *scrollBar = view->listView()->verticalScrollBar();
    EXPECT_FALSE(scrollBar->isVisible()) << "two cards need no scroll bar";

    for (int hour = 8; hour < 20; ++hour)
        folders.meeting(QStringLiteral("Inbox/Meeting %1").arg(hour, 2, 10, QLatin1Char('0')), at(hour));
    // The new meetings are picked up by reloading the known sources and not by an import, since an
    // import would itself move the list. waitFor keeps the event loop running until the task ends.
    QCoro::waitFor(workspace->recordingImport().loadRememberedRecordingSourcesInBackground(false));
    refreshed();
    // The scroll bar appears and gets its range only when the list has been laid out again, so
    // this is waited for.
    ASSERT_TRUE(waitUntil([&] { return scrollBar->isVisible() && scrollBar->maximum() > 0; }));

    // A change of the watch setting leaves the user where they were.
    scrollBar->setValue(scrollBar->maximum() / 2);
    // Half way down, so that a jump to either end would show up as a different value.
    const int place = scrollBar->value();
    QCoro::waitFor(
        workspace->recordingImport().setWatching(true, workspace->recordings().recordingSources().first().id));
    refreshed();
    ASSERT_TRUE(workspace->recordings().recordingSources().first().isWatching);
    EXPECT_EQ(scrollBar->value(), place);

    // A folder imported now has its first recording brought into sight, far down the list as it is.
    scrollBar->setValue(0);
    // The earliest time of all, which puts the card below the fourteen others. From the top of the
    // list it comes into sight only if the view scrolls.
    folders.meeting(QStringLiteral("Archive/Old Planning"), at(1));
    importAndWait(folders.path(QStringLiteral("Archive")));
    refreshed();
    const QList<RecordingChoiceRow> &rows = view->model()->rows();
    const auto imported = std::ranges::find(rows, QStringLiteral("Old Planning"),
                                            [](const RecordingChoiceRow &row) { return row.recording.folderName; });
    ASSERT_NE(imported, rows.end());
    const QRect card = view->listView()->visualRect(view->model()->index(int(imported - rows.begin())));
    // Any visible part of the card is enough; it need not be whole.
    EXPECT_TRUE(view->listView()->viewport()->rect().intersects(card)) << "scrolled to " << scrollBar->value();
}

TEST_F(RecordingChoiceListViewTest, ReturnOpensTheCurrentCard)
{
    folders.meeting(QStringLiteral("Inbox/Monday"), at(9));
    folders.meeting(QStringLiteral("Inbox/Tuesday"), at(10));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    showView();
    view->listView()->setFocus();
    // The second row, so that opening whatever stands first would not pass.
    view->listView()->setCurrentIndex(view->model()->index(1));
    QTest::keyClick(view->listView(), Qt::Key_Return);
    ASSERT_TRUE(workspace->recordings().recording());
    EXPECT_EQ(workspace->recordings().recording()->folderName, QStringLiteral("Monday"));
}

TEST_F(RecordingChoiceListViewTest, ADamagedSavedTranscriptIsListedAsUnreadableAsTheHealthScreenFindsIt)
{
    const MeetingRecording damaged = parsed(folders.meeting(QStringLiteral("Inbox/Damaged"), at(10)));
    saveTranscript(damaged);
    saveTranscript(parsed(folders.meeting(QStringLiteral("Inbox/Kept"), at(9))));
    // Unwrapped twice, as the lookup can fail and can also find nothing. The path is taken while
    // the transcript is intact and serves to find the same file later on.
    const QString file = **workspace->store().transcripts().savedTranscriptURL(damaged);
    importAndWait(folders.path(QStringLiteral("Inbox")));
    // Counted while it still read, as at an earlier start: the archive's index keeps what it knew of the file.
    workspace->archiveSearch().refreshSavedTranscriptCountInBackground();
    ASSERT_TRUE(waitUntil([&] { return workspace->archiveSearch().savedTranscriptCount() == 2; }));

    // JSON that breaks off inside a string, so the file is there but cannot be parsed.
    const QByteArray damage = "{\"title\": \"half";
    ASSERT_TRUE(writeFileAtomically(file, damage));
    ASSERT_TRUE(setModificationTime(file, at(11)));
    showView();
    workspace->archiveSearch().refreshSavedTranscriptCountInBackground();
    // The set must hold exactly this file, so the intact transcript may not be reported along with
    // it.
    ASSERT_TRUE(
        waitUntil([&] { return workspace->archiveSearch().unreadableTranscriptFiles() == QSet<QString>{file}; }));
    refreshed();

    const QList<RecordingChoiceDetail> details = card(QStringLiteral("Damaged")).details();
    // Neither the line for the file nor the one for the status may still claim a transcript,
    // though both did before the damage.
    EXPECT_FALSE(std::ranges::any_of(details, [](const RecordingChoiceDetail &detail) {
        return detail.text == QStringLiteral("Saved transcript") || detail.text == QStringLiteral("Transcript saved");
    }));
    // In the warning colour, as the health list shows a damaged record.
    EXPECT_TRUE(details.contains(
        RecordingChoiceDetail{QStringLiteral("doc.badge.ellipsis"), QStringLiteral("Saved transcript unreadable"), true}));
    EXPECT_EQ(details.last(), (RecordingChoiceDetail{QStringLiteral("exclamationmark.triangle.fill"),
                                                     QStringLiteral("Needs attention: Quorvane could not read the saved "
                                                                    "transcript. It was left unchanged."),
                                                     true}));
    // The damage to one transcript leaves the other card as it was.
    EXPECT_EQ(card(QStringLiteral("Kept")).details().last().text, QStringLiteral("Transcript saved"));

    // The health screen finds the same file unreadable, and neither looked at it in a way that changed it.
    QCoro::waitFor(workspace->archiveHealth().refresh());
    const QList<ArchiveHealthItem> &items = workspace->archiveHealth().snapshot().items;
    // The health item is found by the path of the file, which ties its verdict to the same file
    // that the card reports.
    const auto item = std::ranges::find(items, file, &ArchiveHealthItem::transcriptRecordURL);
    ASSERT_NE(item, items.end());
    EXPECT_EQ(item->transcriptHealth, ArchiveTranscriptHealth::invalid);
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The bytes are those written above, so no reading has repaired, moved or replaced the file.
    EXPECT_EQ(stored.readAll(), damage);
}

// The cards show the saved transcripts that a lookup on a worker found. A refresh of the list never looks at the
// archive on the window's thread, so a transcript found under an older name is moved to its current name there,
// on the worker, and not by the window.
TEST_F(RecordingChoiceListViewTest, CardsShowTheSavedTranscriptsAWorkerFoundAndItMovesAnOlderFile)
{
    const MeetingRecording weekly = parsed(folders.meeting(QStringLiteral("Inbox/Weekly"), at(9)));
    folders.meeting(QStringLiteral("Inbox/Daily"), at(10));
    saveTranscript(weekly);
    importAndWait(folders.path(QStringLiteral("Inbox")));
    showView();
    const QString current = workspace->store().transcripts().savedTranscriptURL(weekly).value().value();
    const QString savedText = QStringLiteral("Saved transcript");
    EXPECT_TRUE(card(QStringLiteral("Weekly")).details().contains(
        RecordingChoiceDetail{QStringLiteral("doc.text.fill"), savedText}));

    // Put back under the name an older version gave it, behind the application's back.
    const QString older = QFileInfo(current).dir().filePath(QStringLiteral("Weekly-") + weekly.legacyRecordingID().left(12)
                                                            + QStringLiteral(".quorvane.json"));
    // The transcript is now found only under the older name, which is built from the first 12
    // characters of the legacy id.
    ASSERT_TRUE(QFile::rename(current, older));
    // Worker tasks are held back from here until release(), so whatever happens in between was
    // done by the window's thread.
    HeldWorkers workers;
    workspace->recordings().saveStatus(RecordingStatus::needsAttention, weekly,
                                       QStringLiteral("Transcription failed."));
    // Asks for a new lookup, which has to wait with the other held work.
    workspace->recordings().refreshSavedTranscriptFiles();
    refreshed();
    // The new status on the card proves that a refresh did run. Without this, finding the older
    // file untouched would show nothing.
    EXPECT_EQ(card(QStringLiteral("Weekly")).details().last().text,
              QStringLiteral("Needs attention: Transcription failed."));
    EXPECT_TRUE(QFile::exists(older)) << "the window's thread looked the transcript up and moved it";

    workers.release();
    // Both halves are needed: the file has its current name again and no copy is left under the
    // older one.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(current) && !QFile::exists(older); }));
    ASSERT_TRUE(waitForBackgroundWork());
    refreshed();
    // The status still needs attention, so this line can come only from the file that the worker
    // found.
    EXPECT_TRUE(card(QStringLiteral("Weekly")).details().contains(
        RecordingChoiceDetail{QStringLiteral("doc.text.fill"), savedText}));
}

// A notch of the wheel moves the cards by a few lines of text, as the other lists do, not by three cards.
TEST_F(RecordingChoiceListViewTest, AWheelNotchScrollsAFewLinesNotThreeCards)
{
    for (int day = 1; day <= 12; ++day)
        folders.meeting(QStringLiteral("Inbox/Meeting %1").arg(day), at(day));
    importAndWait(folders.path(QStringLiteral("Inbox")));
    showView();
    QListView *list = view->listView();
    // The twelve cards must be taller than the view, or a wheel event could not move anything and
    // the bounds below would say nothing.
    ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
    const int cardHeight = list->visualRect(view->model()->index(0)).height();

    const QPoint centre = list->viewport()->rect().center();
    // Qt counts wheel angles in eighths of a degree, so -120 is one notch of 15 degrees towards
    // the user. The pixel distance is left empty, as with a plain mouse wheel, so the view has to
    // work from the angle.
    QWheelEvent notch(centre, list->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(list->viewport(), &notch);

    // The list starts at 0 and sendEvent returns after the event is handled, so the value is the
    // distance moved.
    const int moved = list->verticalScrollBar()->value();
    EXPECT_GT(moved, 0);
    // The bound follows the user's wheel setting: with 3 lines a notch the list may move 72 pixels
    // at most.
    EXPECT_LE(moved, QApplication::wheelScrollLines() * 24) << "a card is " << cardHeight << " pixels";
    EXPECT_LT(moved, cardHeight);
}
