#pragma once

#include <QFrame>

// A thin line between two parts of a view: horizontal between rows, vertical between columns.
QFrame *makeDivider(Qt::Orientation orientation, QWidget *parent = nullptr);
