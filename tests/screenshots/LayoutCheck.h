#pragma once

#include <QSize>
#include <QStringList>

class QWidget;

// What a user would find wrong with a window as it stands on the screen, each fault a line that names the
// widget:
// - a button, label, tab or list box whose text is cut off where no ellipsis says so (its text's width
//   against its own rectangle);
// - a window larger than the screen (a frame's title bar included), and a widget lying outside its window or
//   cut by its parent where nothing scrolls, or shown but hidden by its layout (given no room, or placed wholly
//   where its parents cut it off, as a row wrapped onto a line without height);
// - text under 4.5:1 against what is painted behind it (3:1 for large text), and symbols, check box edges and
//   the edges of fields, buttons and outlined panels under 3:1, measured from the colours the widgets actually
//   painted.
// Disabled controls are passed over, as the contrast guidelines do.
QStringList layoutFaults(QWidget &window, QSize screen, int titleBarHeight);
