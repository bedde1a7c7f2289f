#pragma once

#include <QString>

class QToolButton;
class QWidget;

// A button that stays down while its choice is on, with a symbol beside its text; it reports the user's clicks
// and is set from the state it shows.
QToolButton *makeToggleButton(const QString &text, const QString &symbolName, QWidget *parent);
