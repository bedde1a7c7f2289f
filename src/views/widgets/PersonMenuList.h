#pragma once

#include <QListView>

class PersonSectionsModel;
class QMenu;
struct Person;

// The people of a person menu, scrolling inside the menu above its other items: a menu item of its own for each
// of a hundred thousand people would take seconds to lay out at every opening, where the list lays out and draws
// only the rows it shows. It answers as the menu's items do: arrows move through the people and on to the menu's
// items, Return or a click chooses, typing finds a person by the start of the name, and Escape closes the menu.
class PersonMenuList final : public QListView {
    Q_OBJECT

public:
    PersonMenuList(PersonSectionsModel &people, QMenu &menu);

    QSize sizeHint() const override;

signals:
    // The menu has closed; the person is the list's own copy until the list is deleted.
    void personChosen(const Person &person);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void choose(const QModelIndex &index);
    // The first row a person holds from `row` on, a step at a time; none past either end.
    QModelIndex personRowFrom(int row, int step) const;
    // Hands the keyboard to the menu's item next to the list, above or below it.
    void leaveForMenu(bool downwards);

    PersonSectionsModel &m_people;
    QMenu &m_menu;
};
