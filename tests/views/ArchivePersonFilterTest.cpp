// The archive search's person filter over the application's archive search and people catalog, built with only what
// they stand on: the search opens no hit here.

#include "EventLoopWaiting.h"
#include "QStringPrinting.h"
#include "WorkspaceFixture.h"
#include "views/archive/ArchivePersonFilter.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/PeopleController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceControllersOnDemand.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the person filter through its own widgets, with mouse clicks on the button and rows and
// key events in the find field, and reads the outcome from the list model, the button and the
// search controller. The fixture's filter shares one search controller and one people catalog with
// the tests, so a person created, renamed or merged in the catalog shows up in the filter. A test
// usually creates its people, shows the filter, opens the popover, then types or chooses and
// compares rows. The placement test puts a second filter on the same controllers into a window of
// its own.
class ArchivePersonFilterTest : public ::testing::Test {
protected:
    // A failed creation is recorded and yields a default Person instead of reading an empty
    // optional. The check is an EXPECT because gtest's ASSERT macros need a function that returns
    // void.
    Person create(const QString &name, const std::optional<QString> &organization = std::nullopt)
    {
        const std::optional<Person> person = controllers->peopleCatalog().createPerson(name, organization);
        EXPECT_TRUE(person);
        return person.value_or(Person());
    }

    // Clicks only when the popover is closed, so a call while it is open changes nothing. The
    // ASSERT leaves just this helper; the calling test runs on after a failure.
    void open()
    {
        if (!filter.isPresented())
            QTest::mouseClick(filter.button(), Qt::LeftButton);
        ASSERT_TRUE(filter.isPresented());
    }

    // findChild gives null when the popover holds no such widget, and model() dereferences the
    // result, so the popover must already contain its list.
    QListView *rows() const { return filter.popover()->findChild<QListView *>(); }
    QAbstractItemModel &model() const { return *rows()->model(); }
    QLineEdit *find() const { return filter.popover()->findChild<QLineEdit *>(); }

    // Each row's title, with " ✓" after the chosen one.
    QStringList shownRows() const
    {
        QStringList titles;
        for (int row = 0; row < model().rowCount(); ++row) {
            const QModelIndex item = model().index(row, 0);
            titles.append(item.data().toString() + (item.data(Qt::DecorationRole).isNull() ? QString() : QStringLiteral(" ✓")));
        }
        return titles;
    }

    // isVisible() is true only when the label's ancestors are visible too, so the popover has to
    // be open for this to return true.
    bool showsNoMatch() const
    {
        for (const QLabel *label : filter.popover()->findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("No People match that name or organization."))
                return label->isVisible();
        }
        return false;
    }

    // As a keyboard or an input method types it, accents and all.
    void typeFind(const QString &text)
    {
        // Clearing first makes the new text replace the old one. It also means the filter passes
        // through an empty find text before the typed one arrives, whole, in a single key event.
        find()->clear();
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(find(), &typed);
    }

    void choose(const QString &title)
    {
        // With -1 the match returns all the hits, so the size check catches a duplicate title as
        // well as a missing one. Pass the bare title: the " ✓" is added by shownRows() and is not
        // in the model's text.
        const QModelIndexList found = model().match(model().index(0, 0), Qt::DisplayRole, title, -1, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << title.toStdString();
        // Scrolling comes first because visualRect() gives viewport coordinates, and a row out of
        // view would put the click outside the viewport.
        rows()->scrollTo(found.first());
        QTest::mouseClick(rows()->viewport(), Qt::LeftButton, {}, rows()->visualRect(found.first()).center());
    }

    // Members are built in this order and destroyed in reverse: the controllers need the fixture,
    // and the filter refers to the controllers, so it must be declared last.
    WorkspaceFixture fixture;
    std::unique_ptr<WorkspaceControllersOnDemand> controllers = fixture.makeControllersFor(
        [](WorkspaceControllersOnDemand &view) { view.archiveSearch(); }, fixture.collaborators());
    ArchiveSearchController &search = controllers->archiveSearch();
    ArchivePersonFilter filter{search, controllers->peopleCatalog()};
};

TEST_F(ArchivePersonFilterTest, WithoutPeopleOnlyAllPeopleIsListedAndAFindTextSaysNothingMatches)
{
    filter.show();
    EXPECT_EQ(filter.button()->text(), QStringLiteral("All People"));
    EXPECT_EQ(filter.button()->accessibleName(), QStringLiteral("Person filter: All People"));
    EXPECT_EQ(filter.button()->toolTip(), QStringLiteral("Filter the archive by a stable Person identity"));
    open();
    EXPECT_EQ(shownRows(), QStringList{QStringLiteral("All People ✓")});
    EXPECT_FALSE(showsNoMatch());
    EXPECT_EQ(find()->placeholderText(), QStringLiteral("Find by name or organization"));
    EXPECT_EQ(find()->accessibleName(), QStringLiteral("Find People by name or organization"));

    // Two spaces count as a find text here, though blanks narrow nothing once there are people, as
    // the next test's "   " case shows.
    for (const QString &text : {QStringLiteral("a"), QStringLiteral("  ")}) {
        typeFind(text);
        EXPECT_EQ(shownRows(), QStringList{QStringLiteral("All People ✓")});
        EXPECT_TRUE(showsNoMatch()) << "the untrimmed text is not empty";
    }
}

TEST_F(ArchivePersonFilterTest, TheFindTextNarrowsThePeopleAndAllPeopleStaysFirst)
{
    create(QStringLiteral("Ada"));
    create(QStringLiteral("Ben"), QStringLiteral("Acme"));
    create(QStringLiteral("Zoë"), QStringLiteral("Globex"));
    filter.show();
    open();
    EXPECT_EQ(shownRows(), (QStringList{QStringLiteral("All People ✓"), QStringLiteral("Ada"), QStringLiteral("Ben — Acme"),
                                        QStringLiteral("Zoë — Globex")}));
    struct Case {
        QString find;
        QStringList rows;
        bool noMatch;
    };
    // All cases run in one open popover, each replacing the previous text. The checkmark stays on
    // All People because finding does not choose. "ben ac" has a plain space where the row shows "
    // — ", so the match is not made against the displayed title.
    const Case cases[] = {
        {QStringLiteral(" ADA "), {QStringLiteral("All People ✓"), QStringLiteral("Ada")}, false},
        {QStringLiteral("   "), {QStringLiteral("All People ✓"), QStringLiteral("Ada"), QStringLiteral("Ben — Acme"),
                                 QStringLiteral("Zoë — Globex")}, false},
        // One text may run from the name into the organization.
        {QStringLiteral("ben ac"), {QStringLiteral("All People ✓"), QStringLiteral("Ben — Acme")}, false},
        // A decomposed accent finds the precomposed letter.
        {QStringLiteral("zoe\u0308"), {QStringLiteral("All People ✓"), QStringLiteral("Zoë — Globex")}, false},
        {QStringLiteral("nobody"), {QStringLiteral("All People ✓")}, true},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.find.toStdString());
        typeFind(testCase.find);
        EXPECT_EQ(shownRows(), testCase.rows);
        EXPECT_EQ(showsNoMatch(), testCase.noMatch);
    }
}

TEST_F(ArchivePersonFilterTest, ThePopoverHangsUnderItsButtonAndNearTheWindowsRightEdgeOpensLeftwards)
{
    create(QStringLiteral("Alexandra Montgomery-Whitfield"), QStringLiteral("Northwind Traders International"));
    QWidget window;
    window.resize(900, 400);
    // The window owns this filter and, as a local, is destroyed before the fixture's controllers
    // that the filter uses.
    auto *placed = new ArchivePersonFilter(search, controllers->peopleCatalog(), &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPushButton *button = placed->button();
    // Computed anew at each call, since the filter is moved between the two openings.
    const auto buttonRect = [&] { return QRect(button->mapToGlobal(QPoint(0, 0)), button->size()); };
    const auto openPopover = [&] {
        // Hiding first makes the click open the popover afresh at the button's current place, not
        // keep the geometry of the earlier opening.
        placed->popover()->hide();
        QTest::mouseClick(button, Qt::LeftButton);
        return placed->popover()->geometry();
    };

    // The test platform sets a popup off by a margin of its own of a few pixels.
    constexpr int platformMargin = 2;
    placed->move(20, 20);
    const QRect rightwards = openPopover();
    EXPECT_NEAR(rightwards.left(), buttonRect().left(), platformMargin);
    // QRect::bottom() is top + height - 1, so a button at top 100 with height 30 has bottom 129
    // and the popover belongs at 130.
    EXPECT_NEAR(rightwards.top(), buttonRect().bottom() + 1, platformMargin);

    // In a 900 pixel window a filter 200 wide lands at x = 690, ending 10 pixels short of the
    // right edge.
    placed->move(window.width() - placed->width() - 10, 20);
    const QRect leftwards = openPopover();
    // If both were equally wide, left and right alignment would coincide and the next check would
    // prove nothing.
    ASSERT_GT(leftwards.width(), button->width()) << "too narrow to run past the edge";
    EXPECT_NEAR(leftwards.right(), buttonRect().right(), platformMargin);
    EXPECT_NEAR(leftwards.top(), buttonRect().bottom() + 1, platformMargin);
}

TEST_F(ArchivePersonFilterTest, ChoosingARowFiltersTheSearchClosesThePopoverAndNamesTheChoice)
{
    const Person ben = create(QStringLiteral("Ben"), QStringLiteral("Acme"));
    const Person carl = create(QStringLiteral("Carl"));
    filter.show();
    open();
    typeFind(QStringLiteral("acme"));
    choose(QStringLiteral("Ben — Acme"));
    EXPECT_EQ(search.archiveSearchPersonID(), ben.id);
    EXPECT_FALSE(filter.isPresented());
    EXPECT_EQ(filter.button()->text(), QStringLiteral("Ben — Acme"));
    EXPECT_EQ(filter.button()->accessibleName(), QStringLiteral("Person filter: Ben — Acme"));
    // The first search follows a count of the archive on a worker.
    EXPECT_TRUE(waitUntil(
        [&] { return controllers->statusAlerts().statusText() == QStringLiteral("0 archive results found"); }))
        << "the search ran with the filter";

    // The find text stays for the next opening; the chosen person carries the checkmark.
    open();
    EXPECT_EQ(find()->text(), QStringLiteral("acme"));
    EXPECT_EQ(shownRows(), (QStringList{QStringLiteral("All People"), QStringLiteral("Ben — Acme ✓")}));
    choose(QStringLiteral("All People"));
    // All People is the absence of an ID, not a special person.
    EXPECT_EQ(search.archiveSearchPersonID(), std::nullopt);
    EXPECT_FALSE(filter.isPresented());
    EXPECT_EQ(filter.button()->text(), QStringLiteral("All People"));

    // Merged away, the chosen person's filter moves to the kept person, whom the button then names.
    search.updateArchiveSearchPersonID(ben.id);
    controllers->peopleCatalog().mergePeople(ben.id, carl.id, carl.id);
    EXPECT_EQ(search.archiveSearchPersonID(), carl.id);
    EXPECT_EQ(filter.button()->text(), QStringLiteral("Carl"));
    EXPECT_EQ(filter.button()->accessibleName(), QStringLiteral("Person filter: Carl"));
}

TEST_F(ArchivePersonFilterTest, ACatalogChangeWhileTheListShowsChangesOnlyTheRowsItTouches)
{
    create(QStringLiteral("Ada"));
    const Person ben = create(QStringLiteral("Ben"));
    create(QStringLiteral("Dora"));
    filter.show();
    open();
    rows()->setCurrentIndex(model().index(2, 0));
    ASSERT_EQ(rows()->currentIndex().data().toString(), QStringLiteral("Ben"));
    // The spies start after the setup, so they count only what the changes below cause.
    QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);

    // A new person is one row more, where person order puts it; every other row and the current one stay.
    create(QStringLiteral("Cleo"));
    ASSERT_EQ(inserted.size(), 1);
    // Arguments 1 and 2 are the first and last inserted row: Ben is at 2 and Dora was at 3, so
    // Cleo takes 3 alone.
    EXPECT_EQ(inserted.first().at(1).toInt(), 3);
    EXPECT_EQ(inserted.first().at(2).toInt(), 3);
    EXPECT_EQ(shownRows(), (QStringList{QStringLiteral("All People ✓"), QStringLiteral("Ada"), QStringLiteral("Ben"),
                                        QStringLiteral("Cleo"), QStringLiteral("Dora")}));
    EXPECT_EQ(rows()->currentIndex().data().toString(), QStringLiteral("Ben"));

    // A rename moves the person: only the rows between its old and new place change.
    changed.clear();
    ASSERT_TRUE(controllers->peopleCatalog().updatePerson(ben.id, QStringLiteral("Eve"), std::nullopt));
    EXPECT_EQ(shownRows(), (QStringList{QStringLiteral("All People ✓"), QStringLiteral("Ada"), QStringLiteral("Cleo"),
                                        QStringLiteral("Dora"), QStringLiteral("Eve")}));
    ASSERT_FALSE(changed.isEmpty());
    // Rows 2 to 4 go from Ben, Cleo, Dora to Cleo, Dora, Eve in place. All People and Ada, at 0
    // and 1, lie outside the reported range.
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 2);
    EXPECT_EQ(changed.first().at(1).toModelIndex().row(), 4);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_TRUE(reset.isEmpty());
}

} // namespace
