#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QWidget>

// What the widget tests of the settings window do with a control, as a user would.

// Picks the choice of that title from the picker's list, as a click in its popup does; a choice the list
// shows disabled cannot be picked, so the call reports false and picks nothing.
inline bool choose(QComboBox *picker, const QString &choice)
{
    const int index = picker->findText(choice);
    auto *choices = qobject_cast<QStandardItemModel *>(picker->model());
    if (index < 0 || !choices || !choices->item(index)->isEnabled())
        return false;
    picker->setCurrentIndex(index);
    emit picker->activated(index);
    return true;
}

// Writes the choice as though the list had let it through, whatever the list shows: the way to find out what
// a refused choice does to the picker.
inline void forceChoice(QComboBox *picker, const QString &choice)
{
    const int index = picker->findText(choice);
    picker->setCurrentIndex(index);
    emit picker->activated(index);
}

inline QStringList choiceTitles(const QComboBox *picker)
{
    QStringList titles;
    for (int index = 0; index < picker->count(); ++index)
        titles.append(picker->itemText(index));
    return titles;
}

inline bool isChoiceEnabled(const QComboBox *picker, const QString &choice)
{
    const auto *choices = qobject_cast<const QStandardItemModel *>(picker->model());
    return choices && choices->item(picker->findText(choice))->isEnabled();
}

// Whether the widget shows when its window does.
inline bool isShown(const QWidget *widget)
{
    return widget->isVisibleTo(widget->window());
}

template <typename Button = QAbstractButton>
Button *buttonTitled(const QWidget *parent, const QString &title)
{
    for (Button *button : parent->findChildren<Button *>()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}
