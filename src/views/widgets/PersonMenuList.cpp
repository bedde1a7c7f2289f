/*
 * Shows the rows of a PersonSectionsModel as a list embedded in a QMenu and passes the keyboard
 * between the two. The current index marks the person that Return would choose, and arrows,
 * hovering and focus move it. Whether a row can be marked or chosen comes down to the model's
 * person(), so headings are passed over. The list finds its place in the menu by looking for the
 * QWidgetAction whose default widget it is, so it has to be set as such in that menu.
 */
#include "views/widgets/PersonMenuList.h"

#include "views/widgets/PersonSectionsModel.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWidgetAction>

#include <algorithm>

namespace {

// Enough rows to choose among at a glance, few enough for the menu to stay on a small screen.
constexpr int shownRows = 12;
// Room for a person's name and organization before the label is shortened.
constexpr int labelCharacters = 40;

} // namespace

// The model and the menu are both kept by reference, so they must outlive the list.
PersonMenuList::PersonMenuList(PersonSectionsModel &people, QMenu &menu)
    : m_people(people)
    , m_menu(menu)
{
    setModel(&people);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, move events come only while a button is held, and hovering would not mark
    // a row.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("People"));
    if (const int start = people.startRow(); start >= 0) {
        setCurrentIndex(people.index(start));
        scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
    }
    // The keyboard follows the menu's active item, which the pointer or the arrow keys move between the list and
    // the menu's own items: Return chooses what the user sees marked.
    connect(&menu, &QMenu::hovered, this, [this](QAction *action) {
        const auto *own = qobject_cast<QWidgetAction *>(action);
        if (own && own->defaultWidget() == this) {
            if (!hasFocus())
                setFocus(Qt::TabFocusReason);
        } else if (hasFocus()) {
            m_menu.setFocus(Qt::TabFocusReason);
        }
    });
}

QSize PersonMenuList::sizeHint() const
{
    // At least one row is allowed for, even in an empty model: 0 rows count as 1, 5 as 5 and 300
    // as 12.
    const int rows = std::clamp(model()->rowCount(), 1, shownRows);
    // sizeHintForRow() gives -1 when there is no row, so the font's height is the least.
    const int rowHeight = std::max(sizeHintForRow(0), fontMetrics().height());
    return {fontMetrics().averageCharWidth() * labelCharacters, rows * rowHeight + 2 * frameWidth()};
}

QModelIndex PersonMenuList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // A heading is passed over, as a menu passes over its sections.
    const int current = currentIndex().row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        return personRowFrom(current - 1, -1);
    case MoveDown:
    case MoveNext:
        return personRowFrom(current + 1, 1);
    case MoveHome:
        return personRowFrom(0, 1);
    case MoveEnd:
        return personRowFrom(model()->rowCount() - 1, -1);
    default: {
        // A page step may land on a heading. The search then goes on in the direction of travel
        // and, if nothing is left there, turns back: Page Up landing on a heading in row 0 finds
        // nobody above it and settles on the person in row 1.
        const QModelIndex moved = QListView::moveCursor(action, modifiers);
        const int step = action == MovePageUp ? -1 : 1;
        if (const QModelIndex person = personRowFrom(moved.row(), step); person.isValid())
            return person;
        return personRowFrom(moved.row(), -step);
    }
    }
}

QModelIndex PersonMenuList::personRowFrom(int row, int step) const
{
    // The bounds are tested before each lookup, so callers may start one past either end and get
    // an invalid index.
    for (; row >= 0 && row < model()->rowCount(); row += step) {
        if (m_people.person(row))
            return m_people.index(row);
    }
    return {};
}

void PersonMenuList::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        choose(currentIndex());
        return;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        // At either end the arrow goes on to the menu's items, as it would from a menu item.
        if (!moveCursor(event->key() == Qt::Key_Down ? MoveDown : MoveUp, event->modifiers()).isValid()) {
            leaveForMenu(event->key() == Qt::Key_Down);
            return;
        }
        QListView::keyPressEvent(event);
        return;
    }
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // An ignored key goes on to the parent widget, which lets the menu close or move as it
        // does for its own items.
        event->ignore();
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

void PersonMenuList::mouseMoveEvent(QMouseEvent *event)
{
    // Over a heading or empty space the flags lack ItemIsSelectable, and the last marked person
    // stays marked.
    if (const QModelIndex under = indexAt(event->position().toPoint()); under.flags() & Qt::ItemIsSelectable)
        setCurrentIndex(under);
    QListView::mouseMoveEvent(event);
}

void PersonMenuList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        choose(indexAt(event->position().toPoint()));
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void PersonMenuList::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    if (!currentIndex().isValid() || !(currentIndex().flags() & Qt::ItemIsSelectable)) {
        if (const int start = m_people.startRow(); start >= 0)
            setCurrentIndex(m_people.index(start));
    }
}

void PersonMenuList::choose(const QModelIndex &index)
{
    // A click on a heading or below the last row ends here, with the menu still open.
    const Person *person = index.isValid() ? m_people.person(index.row()) : nullptr;
    if (!person)
        return;
    m_menu.hide();
    emit personChosen(*person);
}

void PersonMenuList::leaveForMenu(bool downwards)
{
    const QList<QAction *> items = m_menu.actions();
    const qsizetype own = std::ranges::find_if(items, [this](QAction *action) {
                              const auto *widgetAction = qobject_cast<QWidgetAction *>(action);
                              return widgetAction && widgetAction->defaultWidget() == this;
                          })
        - items.begin();
    // With the list at 0, a separator at 1 and an enabled item at 2, going down starts at 1 and
    // stops at 2. Going up starts at -1, so the loop never runs and the keyboard stays in the
    // list.
    for (qsizetype step = downwards ? own + 1 : own - 1; step >= 0 && step < items.size(); step += downwards ? 1 : -1) {
        QAction *next = items.at(step);
        if (next->isSeparator() || !next->isEnabled() || !next->isVisible())
            continue;
        m_menu.setFocus(Qt::TabFocusReason);
        m_menu.setActiveAction(next);
        return;
    }
}
