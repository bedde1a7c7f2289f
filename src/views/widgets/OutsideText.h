#pragma once

#include <QString>

class QMessageBox;

// Text that comes from outside (a file, folder, speaker or person name, an error) where Qt would read more
// into it than its characters. Labels take such text as Qt::PlainText; these serve the places with no such
// setting.

// For a tooltip: Qt shows a tooltip that looks like markup as markup.
QString plainToolTip(const QString &text);

// For a button's or a menu entry's title: a lone "&" there marks the shortcut letter and is not shown.
QString literalAmpersands(const QString &text);

// A message box's informative text, shown as plain text: the box's text format does not reach it.
void setPlainInformativeText(QMessageBox &box, const QString &text);
