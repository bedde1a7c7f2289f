#pragma once

#include <QAbstractItemView>
#include <QScrollBar>

// One notch of the wheel moves every list of the window by the same few lines of text, however tall its
// rows: a list scrolled by the pixel otherwise steps a whole row per line, three cards at a notch.
inline constexpr int wheelLinePixels = 20;

inline void stepByLinesOfText(QAbstractItemView &view)
{
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.verticalScrollBar()->setSingleStep(wheelLinePixels);
}
