#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// An alert over a window: what it asks or tells in the box, and the application's name in its frame. The frame's
// title bar holds no more than the box is wide, less its buttons, so a question there would be cut in the middle
// ("Replace c… ranscript?").
QMessageBox *makeAlert(QMessageBox::Icon icon, const QString &text, QWidget *parent,
                       QMessageBox::StandardButtons buttons = QMessageBox::NoButton);
// Tells something else in an alert already open.
void setAlertText(QMessageBox &alert, const QString &text);
