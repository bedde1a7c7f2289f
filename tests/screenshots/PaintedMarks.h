#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

class QWidget;

// What a widget's own painting puts on the screen that a reader must make out: its runs of text and its
// one-colour symbols, each with the colour it was painted in and where it landed.
struct PaintedText {
    // In device pixels of the widget's window.
    QRectF rect;
    QString text;
    // The pen, the painter's opacity folded into its alpha.
    QColor colour;
    // Large text (18 points, or 14 points bold) may read at a lower contrast.
    bool isLarge = false;
};

struct PaintedSymbol {
    QRectF rect;
    // The symbol's one colour at its most opaque, the painter's opacity folded in.
    QColor colour;
};

struct PaintedMarks {
    QList<PaintedText> texts;
    QList<PaintedSymbol> symbols;
};

// Paints the widget alone (no background, no children) onto a recording device, as it paints itself on the
// screen, and lists the text and symbols it drew.
PaintedMarks paintedMarks(QWidget &widget);
