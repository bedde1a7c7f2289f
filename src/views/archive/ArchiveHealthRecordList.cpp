/*
 * Turns mouse and keyboard input on painted cards into button actions. The cards are not widgets,
 * so each hit test asks the delegate to lay the card out in its visual rectangle and looks for the
 * button under the point. Hover, press and keyboard focus are kept as row and action numbers,
 * valid only while the rows keep their place. Changes in the model make the delegate forget the
 * affected heights, after which relayout clears the mouse state and asks the surrounding page for
 * a new height.
 */
#include "views/archive/ArchiveHealthRecordList.h"

#include "views/archive/ArchiveHealthListModel.h"
#include "views/archive/ArchiveHealthRowDelegate.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

ArchiveHealthRecordList::ArchiveHealthRecordList(QWidget *parent)
    : QListView(parent)
    , m_model(new ArchiveHealthListModel(this))
    , m_delegate(new ArchiveHealthRowDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    // The list is given the full height of its cards, so it has nothing of its own to scroll.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The current index alone marks the keyboard's place; no card is ever selected.
    setSelectionMode(QAbstractItemView::NoSelection);
    setResizeMode(QListView::Adjust);
    // Without tracking, moves arrive only while a button is held, and the hover could not follow
    // the pointer.
    setMouseTracking(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Its height follows from its width alone; the page's layout asks for it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(QStringLiteral("Transcript records"));
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // Heights are forgotten before the relayout, which would otherwise add up the old ones.
        m_delegate->forgetHeights();
        relayout();
    });
    // A refresh that finds the same records changes a few of them: only those are measured again.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &first, const QModelIndex &last) {
        m_delegate->forgetHeights(first.row(), last.row());
        relayout();
    });
}

void ArchiveHealthRecordList::setItems(const QList<ArchiveHealthItem> &items)
{
    m_model->setItems(items);
}

// Cards were measured afresh, so the list's own height may have changed.
void ArchiveHealthRecordList::relayout()
{
    // The stored rows may now hold other records or lie elsewhere, so a press begun before the
    // change must not trigger anything after it.
    m_hovered = {};
    m_pressed = {};
    updateGeometry();
    scheduleDelayedItemsLayout();
}

void ArchiveHealthRecordList::restyle()
{
    m_delegate->restyle();
    relayout();
}

void ArchiveHealthRecordList::changeEvent(QEvent *event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        restyle();
}

// Sums the delegate's height of every row at this width, so the cost grows with the number of
// records unless the delegate already has them measured.
int ArchiveHealthRecordList::heightForWidth(int width) const
{
    // The rows the delegate measures: the list's model, whatever stands between it and the records.
    int height = 0;
    for (int row = 0; row < model()->rowCount(); ++row)
        height += m_delegate->rowHeight(row, width);
    return height;
}

ArchiveHealthRecordList::ActionPlace ArchiveHealthRecordList::focusedAction() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return {};
    return {current.row(), m_focusedAction};
}

QRect ArchiveHealthRecordList::actionRect(ActionPlace place) const
{
    // A default place has row -1 and ends here with an empty rectangle, as does a row beyond the
    // last.
    if (place.row < 0 || place.row >= m_model->rowCount())
        return {};
    const QList<QRect> buttons = m_delegate->layoutCard(m_model->row(place.row), visualRect(m_model->index(place.row))).buttons;
    return place.action >= 0 && place.action < buttons.size() ? buttons.at(place.action) : QRect();
}

ArchiveHealthRecordList::ActionPlace ArchiveHealthRecordList::actionAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return {};
    const QList<QRect> buttons = m_delegate->layoutCard(m_model->row(index.row()), visualRect(index)).buttons;
    for (int action = 0; action < buttons.size(); ++action) {
        if (buttons.at(action).contains(position))
            return {index.row(), action};
    }
    return {};
}

// Accepts any row and ignores those outside the model, so callers can pass the -1 of an invalid
// index or of an empty place.
void ArchiveHealthRecordList::updateCard(int row)
{
    if (row >= 0 && row < m_model->rowCount())
        viewport()->update(visualRect(m_model->index(row)));
}

void ArchiveHealthRecordList::setHovered(ActionPlace place)
{
    if (place == m_hovered)
        return;
    // Both cards are repainted: the old one to lose its highlight, the new one to gain it. Moves
    // within the same button stop above and repaint nothing.
    updateCard(m_hovered.row);
    m_hovered = place;
    updateCard(m_hovered.row);
}

void ArchiveHealthRecordList::trigger(ActionPlace place)
{
    // The place may come from the keyboard, where the action number is kept apart from the card,
    // so both numbers are checked against the model as it is now.
    if (place.row < 0 || place.row >= m_model->rowCount())
        return;
    const ArchiveHealthRow row = m_model->row(place.row);
    const ArchiveHealthRow::Actions actions = row.actions();
    if (place.action < 0 || place.action >= actions.size())
        return;
    // Copies: the repair may open the record and refresh this list under it.
    const ArchiveHealthItem item = row.item;
    const ArchiveHealthRow::Action action = actions.at(place.action);
    emit actionTriggered(item, action);
}

void ArchiveHealthRecordList::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(actionAt(event->position().toPoint()));
    QListView::mouseMoveEvent(event);
}

void ArchiveHealthRecordList::leaveEvent(QEvent *event)
{
    setHovered({});
    QListView::leaveEvent(event);
}

void ArchiveHealthRecordList::mousePressEvent(QMouseEvent *event)
{
    const ActionPlace place = actionAt(event->position().toPoint());
    // A press beside the buttons, or with another mouse button, is left to the list's usual
    // handling.
    if (event->button() != Qt::LeftButton || place.row < 0) {
        QListView::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Must come before the focused action is set: moving to another row runs currentChanged, which
    // puts the focus back on button 0.
    setCurrentIndex(m_model->index(place.row));
    m_focusedAction = place.action;
    m_pressed = place;
    updateCard(place.row);
    event->accept();
}

void ArchiveHealthRecordList::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed.row < 0) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const ActionPlace pressed = m_pressed;
    // Cleared before the trigger, whose receivers may refresh the list; the copy above keeps the
    // place for the comparison.
    m_pressed = {};
    updateCard(pressed.row);
    event->accept();
    // As a button does: released elsewhere, the press is taken back.
    if (actionAt(event->position().toPoint()) == pressed)
        trigger(pressed);
}

void ArchiveHealthRecordList::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    // The keypad modifier is let through because the keypad's Enter carries it; with Ctrl, Shift
    // or Alt the key goes to the base class.
    if (!current.isValid() || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QListView::keyPressEvent(event);
        return;
    }
    const qsizetype actionCount = m_model->row(current.row()).actions().size();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = event->key() == Qt::Key_Right ? 1 : -1;
        // Focus stops at the ends instead of wrapping: with three buttons, Right on button 2 gives
        // 3, held at 2, and Left on button 0 stays at 0.
        m_focusedAction = int(std::clamp<qsizetype>(m_focusedAction + step, 0, actionCount - 1));
        updateCard(current.row());
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Goes through the same trigger as a mouse click, with the current card and its focused
        // button.
        trigger(focusedAction());
        return;
    default: QListView::keyPressEvent(event);
    }
}

void ArchiveHealthRecordList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    // A different card starts at its first button, since the old number may not exist among its
    // actions.
    if (current.row() != previous.row())
        m_focusedAction = 0;
    updateCard(previous.row());
    updateCard(current.row());
    // visualRect is in the viewport's coordinates; adding the viewport's position gives the list's
    // own, which the signal promises.
    if (current.isValid())
        emit currentCardMoved(visualRect(current).translated(viewport()->pos()));
}

void ArchiveHealthRecordList::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    updateCard(currentIndex().row());
    // Gaining focus does not change the current index, so the card is announced here too and the
    // page can bring it into sight.
    if (currentIndex().isValid())
        emit currentCardMoved(visualRect(currentIndex()).translated(viewport()->pos()));
}

void ArchiveHealthRecordList::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    updateCard(currentIndex().row());
}

bool ArchiveHealthRecordList::viewportEvent(QEvent *event)
{
    // Tooltips belong to single buttons, not to whole cards. The button's rectangle is passed
    // along so that the tip disappears once the pointer leaves it, and between buttons a tip still
    // showing is hidden.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const ActionPlace place = actionAt(help->pos());
        const ArchiveHealthRow::Actions actions =
            place.row >= 0 ? m_model->row(place.row).actions() : ArchiveHealthRow::Actions();
        if (place.action >= 0 && place.action < actions.size())
            QToolTip::showText(help->globalPos(), ArchiveHealthRow::actionHelp(actions.at(place.action)), viewport(),
                               actionRect(place));
        else
            QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

// The page scrolls the cards: a wheel turned over them is the page's.
void ArchiveHealthRecordList::wheelEvent(QWheelEvent *event)
{
    // An ignored wheel event passes on to the parent widget; the base class would try to scroll
    // the list itself.
    event->ignore();
}
