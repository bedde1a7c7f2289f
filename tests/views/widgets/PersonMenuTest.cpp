/*
 * Drives a popup menu of people with real key presses and clicks, and checks which row is current
 * and what gets chosen. The fixture fills one menu with two headed sections and passes callbacks
 * that record chosen names and count requests for a new person. Each test first opens the menu,
 * which also finds the list inside it; the key and click helpers depend on that list and on the
 * shown window.
 */
#include "views/widgets/PersonMenuContent.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

Person menuPerson(const QString &name, const std::optional<QString> &organization = std::nullopt)
{
    const QDateTime created(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    return Person{.id = QUuid::createUuid(), .name = name, .organization = organization, .createdAt = created,
                  .updatedAt = created, .mergedIntoID = std::nullopt};
}

// A person menu over two ranked sections, open on the screen as the user opens it.
class PersonMenuTest : public ::testing::Test {
protected:
    // May run twice on the same menu, so the list is looked up again after each fill. The menu
    // owns it; the fixture only points to it.
    void open(const std::optional<Person> &checked = std::nullopt)
    {
        PersonMenuContent{{{QStringLiteral("Same organization as this meeting"), {ana, ben}},
                           {QStringLiteral("Other People"), {cy, dora}}},
                          checked,
                          [this](const Person &person) { chosen.append(person.name); },
                          [this] { ++created; }}
            .fill(menu);
        menu.popup(QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        list = menu.findChild<QAbstractItemView *>();
        ASSERT_NE(list, nullptr);
    }

    // Typed as the user types: into the open menu's window, which hands it to the widget holding its focus.
    void press(Qt::Key key)
    {
        // The window handle is there only once the menu has been shown, so a test opens the menu
        // before pressing keys.
        QTest::keyClick(menu.windowHandle(), key, Qt::NoModifier);
        QCoreApplication::processEvents();
    }

    QString current() const { return list->currentIndex().data().toString(); }

    // Takes the row's whole display text, organization included, and answers in viewport
    // coordinates, so clicks go to the viewport. Without a match the point lies outside it.
    QPoint centreOf(const QString &text) const
    {
        const QModelIndexList found = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, 1,
                                                           Qt::MatchExactly);
        return found.isEmpty() ? QPoint(-1, -1) : list->visualRect(found.first()).center();
    }

    const Person ana = menuPerson(QStringLiteral("Ana"), QStringLiteral("Acme"));
    const Person ben = menuPerson(QStringLiteral("Ben"), QStringLiteral("Acme"));
    const Person cy = menuPerson(QStringLiteral("Cy"));
    const Person dora = menuPerson(QStringLiteral("Dora"));
    QMenu menu;
    QAbstractItemView *list = nullptr;
    QStringList chosen;
    int created = 0;
};

TEST_F(PersonMenuTest, ArrowsPassOverHeadingsAndOnToTheMenusItemsAndReturnChooses)
{
    open();
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(current(), QStringLiteral("Ana — Acme"));

    press(Qt::Key_Up);
    EXPECT_EQ(current(), QStringLiteral("Ana — Acme")) << "the heading above the first person is never current";
    // From Ana, two steps down pass Ben and land on Cy, as the heading between them takes no step.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(current(), QStringLiteral("Cy")) << "the heading between the sections is passed over";
    // One step reaches Dora, the last person; the next leaves the list for the menu's own item.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    ASSERT_NE(menu.activeAction(), nullptr);
    EXPECT_EQ(menu.activeAction()->text(), QStringLiteral("New Person…"));
    press(Qt::Key_Up);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(current(), QStringLiteral("Dora"));

    press(Qt::Key_Return);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("Dora")});
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(created, 0);
}

TEST_F(PersonMenuTest, TheMenuOpensAtTheCheckedPersonAndTypingFindsAPerson)
{
    open(cy);
    EXPECT_EQ(current(), QStringLiteral("Cy"));
    EXPECT_TRUE(list->currentIndex().data(Qt::DecorationRole).isValid());

    // Ben stands above Cy, so the search must also reach rows before the current one.
    press(Qt::Key_B);
    EXPECT_EQ(current(), QStringLiteral("Ben — Acme"));
    EXPECT_TRUE(chosen.isEmpty()) << "finding chooses nobody";
}

TEST_F(PersonMenuTest, EscapeClosesWithoutChoosingAndReturnOnNewPersonCreates)
{
    open();
    press(Qt::Key_Escape);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(chosen.isEmpty());

    open();
    // Starting at Ana, the four steps are Ben, Cy, Dora and the item for a new person.
    for (int step = 0; step < 4; ++step)
        press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(PersonMenuTest, AClickOnAPersonChoosesItAndOnAHeadingDoesNothing)
{
    open();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(QStringLiteral("Other People")));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(chosen.isEmpty());

    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(QStringLiteral("Ben — Acme")));
    // The callback gets the person, so the bare name is recorded, not the row's text with the
    // organization.
    EXPECT_EQ(chosen, QStringList{QStringLiteral("Ben")});
    EXPECT_FALSE(menu.isVisible());
}

} // namespace
