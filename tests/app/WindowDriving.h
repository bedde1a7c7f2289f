#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QListView>
#include <QString>
#include <QWidget>

#include <functional>

// What the end-to-end tests do with the application's windows, as a user would: find a control that is on
// screen by the name a screen reader gives it (else its text, its placeholder, its object name, or for a list
// the text of one of its rows), click it,
// type into it, and pick from the menus and alerts it opens. Every window on screen is searched, so a sheet
// or an alert is found as readily as the main window's own controls.

// Whether the widget answers to that name.
bool answersTo(const QWidget &widget, const QString &name);

// Every widget of that type on screen that answers to the name, in creation order within each window; only
// those inside `within` when it is given.
template <typename Widget = QWidget>
QList<Widget *> shownWidgets(const QString &name, QWidget *within = nullptr)
{
    QList<Widget *> found;
    for (QWidget *window : within ? QWidgetList{within} : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (auto *self = qobject_cast<Widget *>(window); self && answersTo(*self, name))
            found.append(self);
        for (Widget *candidate : window->findChildren<Widget *>()) {
            if (candidate->isVisible() && answersTo(*candidate, name))
                found.append(candidate);
        }
    }
    return found;
}

// Waits for the first widget of that type on screen that answers to the name; null when none came.
QWidget *waitForShownWidget(const QString &name, const std::function<QWidget *(QWidget *)> &cast, int timeoutMs);

template <typename Widget = QWidget>
Widget *waitForShown(const QString &name, int timeoutMs = 10000)
{
    return static_cast<Widget *>(waitForShownWidget(
        name, [](QWidget *widget) -> QWidget * { return qobject_cast<Widget *>(widget); }, timeoutMs));
}

// Clicks the middle of the widget with the left button.
void click(QWidget *widget);

// Waits for an enabled button that answers to the name (inside `within` when given), and clicks it; false
// when none came.
bool clickButton(const QString &name, QWidget *within = nullptr, int timeoutMs = 10000);

// Replaces what the field holds by typing, then presses Return.
void typeInto(QWidget *field, const QString &text, bool pressReturn = true);

// Clicks the button that opens a menu and, once the menu is up, clicks its item of that text; false when the
// menu or the item never showed.
bool chooseFromMenu(QAbstractButton *opener, const QString &itemText);

// The row of the list whose text (the display role) is `text`; -1 when none.
int rowShowing(const QListView &list, const QString &text);
// Clicks the row of the list that shows `text`; false when no row does.
bool clickRow(QListView *list, const QString &text);

// Every text the labels of the window show, for asserting what a screen says.
QStringList shownLabelTexts(const QWidget &root);
