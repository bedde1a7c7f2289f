#pragma once

#include <QList>

class QWidget;

// A part of a window that makes its controls only as they come into view (a long list of turns), and so knows
// better than the widgets there are where the keyboard enters it.
class TabEntryScope {
public:
    virtual ~TabEntryScope() = default;
    // The control that takes the keyboard when Tab (forward) or Shift+Tab (backward) comes in from outside;
    // null when the part has none to offer.
    virtual QWidget *tabEntry(bool forward) = 0;
};

// Tab and Shift+Tab in the order a person reads the window: its columns left to right, each from the top down,
// each line from left to right. Qt's own order is the order the widgets were made in, which a window whose
// parts come and go (a list that builds its rows as they scroll into view, a bar that is made again) loses.
// The order follows the layouts the window is built of: a layout's items in its order (a grid's by row, then
// column), and the widgets no layout places by where they stand, top to bottom, then left to right.
namespace ReadingOrderFocus {

// The controls below the widget that Tab stops at, in reading order: shown, enabled, taking the keyboard by
// Tab; a part that is a TabEntryScope stands for its controls, and a scrolling area that holds controls is none.
QList<QWidget *> tabStops(QWidget *root);

// Gives the next control after the one with the keyboard (forward) or the one before it the keyboard, in the
// window's reading order, going round from the last to the first; false when the window has none.
bool moveFocus(QWidget *window, bool forward);

} // namespace ReadingOrderFocus
