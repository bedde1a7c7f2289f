#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>
#include <QString>
#include <QWidget>

// In-place updates of a view's controls from the view model's values: each changes its control only when the
// value differs, and never lets the change look like the user's own.

template <typename Control>
void showText(Control *control, const QString &text)
{
    if (control->text() != text)
        control->setText(text);
}

inline void showChecked(QAbstractButton *toggle, bool checked)
{
    if (toggle->isChecked() == checked)
        return;
    const QSignalBlocker blocker(toggle);
    toggle->setChecked(checked);
}

inline void showIndex(QComboBox *picker, int index)
{
    if (picker->currentIndex() == index)
        return;
    const QSignalBlocker blocker(picker);
    picker->setCurrentIndex(index);
}

inline void showVisible(QWidget *widget, bool visible)
{
    if (widget->isVisibleTo(widget->parentWidget()) != visible)
        widget->setVisible(visible);
}
