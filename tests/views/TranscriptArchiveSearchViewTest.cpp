// The archive search screen over the controllers it takes and a real archive: the caption, the results, the
// keyboard-driven field and clicks on results.

#include "EventLoopWaiting.h"
#include "QStringPrinting.h"
#include "SearchableArchiveTest.h"
#include "TranscriptBuilders.h"
#include "views/archive/ArchivePersonFilter.h"
#include "views/archive/ArchiveSearchResultsModel.h"
#include "views/archive/ArchiveSearchTextField.h"
#include "views/archive/TranscriptArchiveSearchView.h"
#include "workspace/PeopleController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Builds the search screen over the base's archive and drives it with keys and clicks. A test
// saves its transcripts, calls showScreen, then uses type or press, which wait for the search to
// settle; reading the list straight after a bare key could catch the hits of the earlier query.
// The base is handed a function that asks for the archive search and the people catalogue, the two
// things the screen is built from.
class TranscriptArchiveSearchViewTest : public SearchableArchiveTest {
protected:
    TranscriptArchiveSearchViewTest()
        : SearchableArchiveTest([](WorkspaceControllersOnDemand &controllers) {
            controllers.archiveSearch();
            controllers.peopleCatalog();
        })
    {
    }

    // The screen in a window of its own, shown and active, once it has read the view model.
    std::unique_ptr<TranscriptArchiveSearchView> showScreen(bool autoFocus = true)
    {
        auto screen = std::make_unique<TranscriptArchiveSearchView>(search(), controllers->peopleCatalog(), autoFocus);
        // Every change the results announce is checked against what they hold then; a broken one ends the test.
        QAbstractItemModel *results = list(*screen)->model();
        // The tester is a child of the model it watches, so it lives as long as the model and is
        // deleted with it; nobody has to keep the pointer.
        new QAbstractItemModelTester(results, QAbstractItemModelTester::FailureReportingMode::Fatal, results);
        screen->resize(700, 500);
        screen->show();
        screen->activateWindow();
        // Keyboard focus goes to a widget of the active window, so the keys and focus checks need
        // this first. It is an EXPECT because gtest's ASSERT macros return without a value and
        // cannot stand in a function that has a result.
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        QCoreApplication::processEvents();
        return screen;
    }

    static ArchiveSearchTextField *field(const QWidget &screen) { return screen.findChild<ArchiveSearchTextField *>(); }
    static QListView *list(const QWidget &screen)
    {
        // Looked up by object name, so a rename in the screen has to be made here too; findChild
        // gives null when nothing matches.
        return screen.findChild<QListView *>(QStringLiteral("archiveSearchResults"));
    }
    // Whether the page says, where the hits would be, that the search found nothing.
    static bool saysNothingFound(const QWidget &screen)
    {
        // A label that holds the words but is hidden does not count, nor does one inside a hidden
        // parent, since isVisible depends on the ancestors too.
        const auto *label = screen.findChild<QLabel *>(QStringLiteral("noSearchResults"));
        return label && label->isVisible() && label->text() == QStringLiteral("No saved transcripts found");
    }
    static QString caption(const QWidget &screen)
    {
        return screen.findChild<QLabel *>(QStringLiteral("searchScopeCaption"))->text();
    }

    // The titles the list shows, and which row is drawn highlighted (-1 for none).
    static std::pair<QStringList, int> shownResults(const QWidget &screen)
    {
        // Read from the model, not from what is painted, so the titles come back even while the
        // list is hidden. If several rows claimed the highlight, the last of them would be
        // returned.
        const QAbstractItemModel *model = list(screen)->model();
        QStringList titles;
        int highlighted = -1;
        for (int row = 0; row < model->rowCount(); ++row) {
            titles.append(model->index(row, 0).data().toString());
            if (model->index(row, 0).data(ArchiveSearchResultsModel::isHighlightedRole).toBool())
                highlighted = row;
        }
        return {titles, highlighted};
    }

    // Each keystroke searches, its hits read on a worker (after a count when the stored files changed).
    void type(QWidget *widget, const QString &text)
    {
        // All the characters go in before the wait, so it is the search for the finished text that
        // is waited for. A test that checks the steps between calls this once for each letter.
        QTest::keyClicks(widget, text);
        waitForSearch(widget);
    }

    void press(QWidget *widget, Qt::Key key)
    {
        QTest::keyClick(widget, key);
        waitForSearch(widget);
    }

    void waitForSearch(QWidget *widget)
    {
        QCoreApplication::processEvents();
        // Null for a widget that is no line edit, and then the wait is just for the search to end.
        // For a field, the query must equal its text as well; otherwise an idle moment before the
        // new text is taken up would pass for the end of its search.
        const auto *field = qobject_cast<QLineEdit *>(widget);
        EXPECT_TRUE(waitUntil([&] {
            return (!field || search().archiveSearchQuery() == field->text()) && !search().isSearching();
        }));
        // The list shows the hits from a queued refresh.
        QCoreApplication::processEvents();
    }
};

TEST_F(TranscriptArchiveSearchViewTest, TheCaptionSaysWhatTheSearchCovers)
{
    // No value means that the count is not known yet, while 0 means counted and found empty; the
    // two have captions of their own.
    struct Case {
        bool hasSample;
        std::optional<qsizetype> count;
        QString caption;
    };
    // The sample makes a difference only once there is a count: without one both captions are the
    // same. One transcript is singular, and 1234 is written without a thousands separator.
    const Case cases[] = {
        {false, std::nullopt, QStringLiteral("Counting saved transcripts…")},
        {true, std::nullopt, QStringLiteral("Counting saved transcripts…")},
        {false, 0, QStringLiteral("No saved transcripts yet")},
        {false, 1, QStringLiteral("Search across 1 saved transcript")},
        {false, 2, QStringLiteral("Search across 2 saved transcripts")},
        {false, 1234, QStringLiteral("Search across 1234 saved transcripts")},
        {true, 0, QStringLiteral("Search the included sample archive")},
        {true, 1, QStringLiteral("Search 1 saved transcript and the included sample")},
        {true, 1234, QStringLiteral("Search 1234 saved transcripts and the included sample")},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(TranscriptArchiveSearchView::searchScopeText(testCase.hasSample, testCase.count), testCase.caption);

    const auto screen = showScreen();
    EXPECT_EQ(caption(*screen), QStringLiteral("Counting saved transcripts…"));
    search().refreshSavedTranscriptCount();
    ASSERT_TRUE(waitUntil([&] { return caption(*screen) == QStringLiteral("No saved transcripts yet"); }));
    save(1, QStringLiteral("[00:00] Speaker 1\nThe budget is approved."));
    save(2, QStringLiteral("[00:00] Speaker 1\nThe budget needs work."));
    // A search counts the archive again, on a worker.
    type(field(*screen), QStringLiteral("b"));
    // The wait inside type() is for the hits, not for the caption, so the new count gets a wait of
    // its own.
    EXPECT_TRUE(waitUntil([&] { return caption(*screen) == QStringLiteral("Search across 2 saved transcripts"); }))
        << caption(*screen).toStdString();
}

TEST_F(TranscriptArchiveSearchViewTest, EachKeystrokeSearchesAndTheFieldKeepsFocusAndInsertionPoint)
{
    // The first two hold "b", "bu" and "bud"; the third has no b at all and must stay out of every
    // result.
    save(1, QStringLiteral("[00:00] Speaker 1\nThe budget is approved."));
    save(2, QStringLiteral("[00:00] Speaker 1\nThe budget needs work."));
    save(3, QStringLiteral("[00:00] Speaker 1\nHiring starts in May."));
    const auto screen = showScreen();
    ArchiveSearchTextField *searchField = field(*screen);
    EXPECT_EQ(QApplication::focusWidget(), searchField) << "the screen's field takes the focus on its own";
    EXPECT_EQ(searchField->placeholderText(), QStringLiteral("Search saved transcripts"));
    EXPECT_EQ(searchField->accessibleName(), QStringLiteral("Search saved transcripts"));
    EXPECT_FALSE(list(*screen)->isVisible()) << "no list while nothing is searched";
    EXPECT_FALSE(saysNothingFound(*screen)) << "nothing was searched for";

    // The entries build on each other, because the loop types just the last letter of each: for
    // "bud" it adds "d" to a field that holds "bu". A new entry has to be the one before it plus
    // one character.
    const std::pair<QString, QStringList> keystrokes[] = {
        {QStringLiteral("b"), {QStringLiteral("Meeting 2"), QStringLiteral("Meeting 1")}},
        {QStringLiteral("bu"), {QStringLiteral("Meeting 2"), QStringLiteral("Meeting 1")}},
        {QStringLiteral("bud"), {QStringLiteral("Meeting 2"), QStringLiteral("Meeting 1")}},
        {QStringLiteral("budx"), {}},
    };
    for (const auto &[query, titles] : keystrokes) {
        SCOPED_TRACE(query.toStdString());
        type(searchField, query.right(1));
        EXPECT_EQ(search().archiveSearchQuery(), query);
        EXPECT_EQ(shownResults(*screen).first, titles);
        // With no hits the list is hidden, not just empty, and the label takes its place, so after
        // each of these keystrokes exactly one of the two is visible.
        EXPECT_EQ(list(*screen)->isVisible(), !titles.isEmpty());
        EXPECT_EQ(saysNothingFound(*screen), titles.isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), searchField);
        EXPECT_EQ(searchField->text(), query);
        EXPECT_EQ(searchField->cursorPosition(), query.size());
    }

    // An edit in the middle of the text keeps the insertion point where the user left it.
    press(searchField, Qt::Key_Backspace);
    // Backspace has left "bud" with the insertion point at 3. Two steps left bring it to 1, and
    // typing x there gives "bxud" with the point at 2. A field that set its text again from the
    // query would have thrown the point to the end, at 4.
    press(searchField, Qt::Key_Left);
    press(searchField, Qt::Key_Left);
    type(searchField, QStringLiteral("x"));
    EXPECT_EQ(search().archiveSearchQuery(), QStringLiteral("bxud"));
    EXPECT_EQ(searchField->cursorPosition(), 2);
    press(searchField, Qt::Key_Backspace);
    EXPECT_EQ(searchField->cursorPosition(), 1);
    // Taking the x out again makes the query "bud", so its two hits are back.
    EXPECT_EQ(shownResults(*screen).first.size(), 2);

    // Blanks are a query that finds nothing; the placeholder is gone because the text is not empty.
    searchField->clear();
    // The query keeps the blanks untrimmed, and the wait relies on it: waitForSearch compares the
    // query with the field's text.
    type(searchField, QStringLiteral("  "));
    EXPECT_EQ(search().archiveSearchQuery(), QStringLiteral("  "));
    EXPECT_FALSE(list(*screen)->isVisible());
    EXPECT_FALSE(saysNothingFound(*screen)) << "blanks look for nothing";

    searchField->clear();
    type(searchField, QStringLiteral("zz"));
    EXPECT_TRUE(saysNothingFound(*screen));
    press(searchField, Qt::Key_Escape);
    EXPECT_FALSE(saysNothingFound(*screen)) << "a cleared search looks for nothing";
}

TEST_F(TranscriptArchiveSearchViewTest, TheFourKeysMoveOpenAndClearAndAreNeverTheFieldsOwn)
{
    save(1, QStringLiteral("[00:00] Speaker 1\nThe budget is approved."));
    save(2, QStringLiteral("[00:00] Speaker 1\nThe budget needs work."));
    save(3, QStringLiteral("[00:00] Speaker 1\nThe budget is late."));
    const auto screen = showScreen();
    ArchiveSearchTextField *searchField = field(*screen);

    // With nothing found, the keys do nothing at all.
    type(searchField, QStringLiteral("nothing"));
    press(searchField, Qt::Key_Down);
    press(searchField, Qt::Key_Return);
    // There is no row to select, so the index stays without a value instead of becoming 0, and
    // Return has nothing to open.
    EXPECT_EQ(search().archiveSearchSelectionIndex(), std::nullopt);
    EXPECT_EQ(controllers->shownTranscript().transcript(), std::nullopt);
    EXPECT_EQ(searchField->cursorPosition(), 7) << "Down does not move the insertion point to the end";

    // With everything selected, the first letter typed replaces "nothing", so the query ends as
    // "budget" alone.
    searchField->selectAll();
    type(searchField, QStringLiteral("budget"));
    // The first row is highlighted as soon as there are hits, before an arrow key is pressed.
    EXPECT_EQ(shownResults(*screen), std::pair(QStringList{QStringLiteral("Meeting 3"), QStringLiteral("Meeting 2"),
                                                           QStringLiteral("Meeting 1")},
                                               0));
    // Each pair is a key and the row expected after it. Three hits make rows 0 to 2: the third
    // Down stays at 2 and the third Up at 0, so the highlight stops at the ends and does not wrap
    // round.
    const std::pair<Qt::Key, int> moves[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 2},
                                             {Qt::Key_Up, 1},   {Qt::Key_Up, 0},   {Qt::Key_Up, 0}};
    for (const auto &[key, highlighted] : moves) {
        press(searchField, key);
        EXPECT_EQ(search().archiveSearchSelectionIndex(), highlighted);
        EXPECT_EQ(shownResults(*screen).second, highlighted);
        EXPECT_EQ(searchField->cursorPosition(), 6) << "Up does not move the insertion point to the start";
    }

    // The moves ended at row 0, so one Down leads to row 1, which is Meeting 2.
    press(searchField, Qt::Key_Down);
    press(searchField, Qt::Key_Return);
    // The transcript arrives some time after the key. This is asserted because the next line reads
    // the value of the optional.
    ASSERT_TRUE(waitUntil([&] { return controllers->shownTranscript().transcript().has_value(); }));
    EXPECT_EQ(controllers->shownTranscript().transcript()->title, QStringLiteral("Meeting 2"));
    EXPECT_TRUE(controllers->navigation().isViewingArchiveSearchResult());

    // Escape clears the query, the person filter and the list, even with an empty query.
    const Person ana = *controllers->peopleCatalog().createPerson(QStringLiteral("Ana"), std::nullopt);
    // Opening the result left the search, so the search is shown again before Escape is tried on
    // it.
    controllers->navigation().showArchiveSearch();
    search().updateArchiveSearchPersonID(ana.id);
    press(searchField, Qt::Key_Escape);
    EXPECT_EQ(search().archiveSearchQuery(), QString());
    EXPECT_EQ(search().archiveSearchPersonID(), std::nullopt);
    EXPECT_EQ(searchField->text(), QString());
    EXPECT_FALSE(list(*screen)->isVisible());
    // This time the query is already empty. Escape has only the person filter left to clear, and
    // must do so although the field has no text to remove.
    search().updateArchiveSearchPersonID(ana.id);
    QCoreApplication::processEvents();
    press(searchField, Qt::Key_Escape);
    EXPECT_EQ(search().archiveSearchPersonID(), std::nullopt);
    EXPECT_EQ(screen->findChild<ArchivePersonFilter *>()->button()->text(), QStringLiteral("All People"));
}

TEST_F(TranscriptArchiveSearchViewTest, AClickHighlightsTheResultAndOpensIt)
{
    for (int number = 1; number <= 5; ++number)
        save(number, QStringLiteral("[00:00] Speaker 1\nThe budget, part %1.").arg(number));
    const auto screen = showScreen();
    type(field(*screen), QStringLiteral("budget"));
    QListView *results = list(*screen);
    // Hits are listed with the highest number first, 5, 4, 3, so row 2 is Meeting 3.
    const QModelIndex third = results->model()->index(2, 0);

    // An item view gets its mouse events through its viewport, and visualRect is in the viewport's
    // coordinates, so the click is sent there and not to the list itself.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualRect(third).center());
    EXPECT_EQ(search().archiveSearchSelectionIndex(), 2);
    // Its file is read in the background.
    ASSERT_TRUE(waitUntil([&] { return controllers->shownTranscript().transcript().has_value(); }));
    EXPECT_EQ(controllers->shownTranscript().transcript()->title, QStringLiteral("Meeting 3"));
    EXPECT_TRUE(controllers->navigation().isViewingArchiveSearchResult());
}

TEST_F(TranscriptArchiveSearchViewTest, ARowNamesWhereTheHitLiesAndOnlyAPositionInTheListIsHighlighted)
{
    // One meeting holds the word twice, in its transcript and in its captions, so a single search
    // gives a row for each source.
    save(1, QStringLiteral("[00:00] Speaker 1\nThe forecast is out."),
         {captionsHolding(QStringLiteral("Quarterly forecast"))});
    const auto screen = showScreen();
    type(field(*screen), QStringLiteral("forecast"));

    const QAbstractItemModel *model = list(*screen)->model();
    ASSERT_EQ(model->rowCount(), 2);
    QList<QStringList> sources;
    // The texts are gathered first and looked up afterwards, so the test does not depend on which
    // source is listed first.
    for (int row = 0; row < model->rowCount(); ++row) {
        sources.append(model->index(row, 0).data(ArchiveSearchResultsModel::sourceTextsRole).toStringList());
        EXPECT_TRUE(model->index(row, 0).data(ArchiveSearchResultsModel::snippetRole).toString().contains(
            QStringLiteral("forecast"), Qt::CaseInsensitive));
    }
    EXPECT_TRUE(sources.contains(QStringList{QStringLiteral("Quorvane transcript")}));
    // The captions' row is told by its three texts, where the transcript's has one. When there is
    // none, find_if gives the end, which must not be read, hence the assertion that follows.
    const auto captionsRow = std::ranges::find_if(sources, [](const QStringList &texts) { return texts.size() == 3; });
    ASSERT_NE(captionsRow, sources.end());
    // Skips the first text and compares the other two, the time and the speaker.
    EXPECT_EQ(captionsRow->mid(1), (QStringList{QStringLiteral("00:04"), QStringLiteral("Ana")}));

    // A hit without a label of its own is the transcript's.
    TranscriptSearchResult unlabelled;
    EXPECT_EQ(ArchiveSearchResultsModel::sourceTexts(unlabelled), QStringList{QStringLiteral("Quorvane transcript")});
    unlabelled.sourceLabel = QStringLiteral("Chat · chat.txt");
    EXPECT_EQ(ArchiveSearchResultsModel::sourceTexts(unlabelled), QStringList{QStringLiteral("Chat · chat.txt")});

    // Neither value names a row: the first selects nothing, and 2 is one past the last of rows 0
    // and 1. For both, shownResults must give -1, its value for no highlight.
    for (const std::optional<qsizetype> &index : {std::optional<qsizetype>(), std::optional<qsizetype>(2)}) {
        search().setArchiveSearchSelectionIndex(index);
        // The highlight reaches the list from a queued refresh, so it has to run before the rows
        // are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(shownResults(*screen).second, -1);
    }
}

TEST_F(TranscriptArchiveSearchViewTest, OnlyWithAutoFocusTheFieldTakesTheFocusAndOnlyOnce)
{
    // In a window whose first control would get the focus anyway, as the empty-recording view hosts the screen.
    for (const bool autoFocus : {false, true}) {
        SCOPED_TRACE(autoFocus);
        // Each pass has a window of its own that owns the screen and the other field, so the focus
        // left by the first pass does not carry over to the second.
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *before = new QLineEdit;
        column->addWidget(before);
        auto *screen = new TranscriptArchiveSearchView(search(), controllers->peopleCatalog(), autoFocus);
        column->addWidget(screen);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Checked both ways: with auto focus the field must have the focus, and without it the
        // field must not have it.
        EXPECT_EQ(QApplication::focusWidget() == field(*screen), autoFocus);
        EXPECT_EQ(field(*screen)->hasTakenFocusOnItsOwn(), autoFocus);

        // Once only: shown again after the focus went elsewhere, the field leaves it there.
        before->setFocus();
        // Hiding and showing gives the screen a second show event, the moment at which a field
        // that did not remember its first turn would take the focus again.
        screen->hide();
        screen->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), before);
    }
}

} // namespace
