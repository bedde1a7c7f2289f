#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

// The common frame of the detail area's start screens: a column across the whole area, padded by 40, headed
// by a large symbol and a title, each centred. Returns the column for the screen's further parts.
QVBoxLayout *makeStartScreenColumn(QWidget *screen, const QString &symbolName, const QString &title);
