/*
 * Finds widgets by what a user sees or hears of them and sends them real mouse and key events.
 * Searches are repeated inside waitUntil, so a control may appear or become enabled while a test
 * waits. clickButton, clickRow and chooseFromMenu record a failure and return false, and the
 * caller decides whether to stop.
 */
#include "WindowDriving.h"

#include "EventLoopWaiting.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

bool answersTo(const QWidget &widget, const QString &name)
{
    // The model is checked first because rowShowing uses it unasked. A list without a matching row
    // goes on to its names.
    if (const auto *list = qobject_cast<const QListView *>(&widget); list && list->model() && rowShowing(*list, name) >= 0)
        return true;
    if (widget.accessibleName() == name || widget.objectName() == name)
        return true;
    // The mnemonic mark is dropped, so "&Review" answers to "Review".
    if (const auto *button = qobject_cast<const QAbstractButton *>(&widget))
        return QString(button->text()).remove(QLatin1Char('&')) == name;
    if (const auto *field = qobject_cast<const QLineEdit *>(&widget))
        return field->placeholderText() == name;
    if (const auto *area = qobject_cast<const QTextEdit *>(&widget))
        return area->placeholderText() == name;
    if (const auto *area = qobject_cast<const QPlainTextEdit *>(&widget))
        return area->placeholderText() == name;
    return false;
}

// The cast decides the type, so a widget with the right name but the wrong class is passed over
// and the wait goes on.
QWidget *waitForShownWidget(const QString &name, const std::function<QWidget *(QWidget *)> &cast, int timeoutMs)
{
    QWidget *found = nullptr;
    waitUntil([&] {
        for (QWidget *widget : shownWidgets(name)) {
            if ((found = cast(widget)))
                return true;
        }
        return false;
    }, timeoutMs);
    return found;
}

void click(QWidget *widget)
{
    // A check box may be laid out wider than its box and title: only those take the click.
    const QPoint point = qobject_cast<QCheckBox *>(widget) ? QPoint(qMin(8, widget->width() / 2), widget->height() / 2)
                                                           : widget->rect().center();
    // A check box 200 wide is clicked 8 from its left edge, one 10 wide at 5.
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
}

bool clickButton(const QString &name, QWidget *within, int timeoutMs)
{
    QAbstractButton *button = nullptr;
    const bool came = waitUntil([&] {
        for (QAbstractButton *candidate : shownWidgets<QAbstractButton>(name, within)) {
            // A disabled match does not end the wait, so a button may still become enabled in
            // time.
            if (candidate->isEnabled()) {
                button = candidate;
                return true;
            }
        }
        return false;
    }, timeoutMs);
    if (!came) {
        ADD_FAILURE() << "no enabled button " << name.toStdString();
        return false;
    }
    click(button);
    return true;
}

void typeInto(QWidget *field, const QString &text, bool pressReturn)
{
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // Needed for an empty text, where nothing typed would replace the selection.
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    if (pressReturn)
        QTest::keyClick(field, Qt::Key_Return);
}

bool chooseFromMenu(QAbstractButton *opener, const QString &itemText)
{
    // The menu runs a loop of its own once it is up, so the pick is made from a timer inside that loop.
    bool picked = false;
    QTimer poll;
    poll.setInterval(20);
    // 250 turns of 20 ms make 5 s, so the poll gives up before the 6 s wait below does.
    int turnsLeft = 250;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            if (--turnsLeft <= 0)
                poll.stop();
            return;
        }
        // Stopped before the click, so the timer cannot fire again while the item's action runs.
        poll.stop();
        for (QAction *action : menu->actions()) {
            if (action->text() == itemText && action->isEnabled() && !action->isSeparator()) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                picked = true;
                return;
            }
        }
        // Without the item the menu is closed, or its loop would never return to the click that
        // opened it.
        menu->close();
    });
    poll.start();
    click(opener);
    // A button that opens its menu without a loop of its own returns at once: wait for the pick there.
    waitUntil([&] { return picked || !poll.isActive(); }, 6000);
    if (!picked)
        ADD_FAILURE() << "no menu item " << itemText.toStdString();
    return picked;
}

// The match is exact, and the first of several equal rows wins. The list must have a model.
int rowShowing(const QListView &list, const QString &text)
{
    for (int row = 0; row < list.model()->rowCount(); ++row) {
        if (list.model()->index(row, 0).data(Qt::DisplayRole).toString() == text)
            return row;
    }
    return -1;
}

bool clickRow(QListView *list, const QString &text)
{
    const int row = rowShowing(*list, text);
    if (row < 0) {
        ADD_FAILURE() << "no row shows " << text.toStdString();
        return false;
    }
    const QModelIndex index = list->model()->index(row, 0);
    // A row outside the viewport cannot take a click, so it is scrolled into view before its
    // rectangle is asked for.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    return true;
}

QStringList shownLabelTexts(const QWidget &root)
{
    QStringList texts;
    for (const QLabel *label : root.findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}
