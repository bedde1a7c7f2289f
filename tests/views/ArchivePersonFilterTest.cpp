// The archive search's person filter over a real view model and a real people catalog.

#include "QStringPrinting.h"
#include "ArchiveControllersTest.h"
#include "EventLoopWaiting.h"
#include "views/archive/ArchivePersonFilter.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/PeopleController.h"
#include "workspace/StatusAlertsController.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ArchivePersonFilterTest : public ArchiveControllersTest {
protected:
    Person create(const QString &name, const std::optional<QString> &organization = std::nullopt)
    {
        const std::optional<Person> person = controllers->peopleCatalog().createPerson(name, organization);
        EXPECT_TRUE(person);
        return person.value_or(Person());
    }

    void open()
    {
        if (!filter.isPresented())
            QTest::mouseClick(filter.button(), Qt::LeftButton);
        ASSERT_TRUE(filter.isPresented());
    }

    QListWidget *rows() const { return filter.popover()->findChild<QListWidget *>(); }
    QLineEdit *find() const { return filter.popover()->findChild<QLineEdit *>(); }

    // Each row's title, with " ✓" after the chosen one.
    QStringList shownRows() const
    {
        QStringList titles;
        for (int row = 0; row < rows()->count(); ++row) {
            const QListWidgetItem *item = rows()->item(row);
            titles.append(item->text() + (item->icon().isNull() ? QString() : QStringLiteral(" ✓")));
        }
        return titles;
    }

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
        find()->clear();
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(find(), &typed);
    }

    void choose(const QString &title)
    {
        const QList<QListWidgetItem *> found = rows()->findItems(title, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << title.toStdString();
        QTest::mouseClick(rows()->viewport(), Qt::LeftButton, {}, rows()->visualItemRect(found.first()).center());
    }

    ArchivePersonFilter filter{controllers->archiveSearch(), controllers->peopleCatalog()};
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
    auto *placed = new ArchivePersonFilter(controllers->archiveSearch(), controllers->peopleCatalog(), &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPushButton *button = placed->button();
    const auto buttonRect = [&] { return QRect(button->mapToGlobal(QPoint(0, 0)), button->size()); };
    const auto openPopover = [&] {
        placed->popover()->hide();
        QTest::mouseClick(button, Qt::LeftButton);
        return placed->popover()->geometry();
    };

    // The test platform sets a popup off by a margin of its own of a few pixels.
    constexpr int platformMargin = 2;
    placed->move(20, 20);
    const QRect rightwards = openPopover();
    EXPECT_NEAR(rightwards.left(), buttonRect().left(), platformMargin);
    EXPECT_NEAR(rightwards.top(), buttonRect().bottom() + 1, platformMargin);

    placed->move(window.width() - placed->width() - 10, 20);
    const QRect leftwards = openPopover();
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
    EXPECT_EQ(controllers->archiveSearch().archiveSearchPersonID(), ben.id);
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
    EXPECT_EQ(controllers->archiveSearch().archiveSearchPersonID(), std::nullopt);
    EXPECT_FALSE(filter.isPresented());
    EXPECT_EQ(filter.button()->text(), QStringLiteral("All People"));

    // Merged away, the chosen person's filter moves to the kept person, whom the button then names.
    controllers->archiveSearch().updateArchiveSearchPersonID(ben.id);
    controllers->peopleCatalog().mergePeople(ben.id, carl.id, carl.id);
    EXPECT_EQ(controllers->archiveSearch().archiveSearchPersonID(), carl.id);
    EXPECT_EQ(filter.button()->text(), QStringLiteral("Carl"));
    EXPECT_EQ(filter.button()->accessibleName(), QStringLiteral("Person filter: Carl"));
}

} // namespace
