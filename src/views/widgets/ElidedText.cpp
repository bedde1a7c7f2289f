/*
 * Shortens text by laying it out and counting lines rather than by adding up character widths. The
 * whole text is tried first, then the text without its droppable end, then cuts around an
 * ellipsis.
 */
#include "views/widgets/ElidedText.h"

#include <QTextLayout>

namespace {

constexpr QChar ellipsis(0x2026);

} // namespace

void ElidedText::layOut(QTextLayout &layout, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal top = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, top));
        top += line.height();
    }
    layout.endLayout();
}

int ElidedText::lineCount(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    layOut(layout, width);
    return layout.lineCount();
}

QString ElidedText::fitted(const QString &text, const QFont &font, int width, Qt::TextElideMode mode, int lines,
                           qsizetype droppableEndLength)
{
    // Without a width there is nothing to measure against, so the text comes back whole.
    if (width <= 0 || lineCount(text, font, width) <= lines)
        return text;
    const QString kept = text.chopped(droppableEndLength);
    if (droppableEndLength > 0 && lineCount(kept, font, width) <= lines)
        return kept;
    // Keep as many characters as fit: the start, or half from each end around the ellipsis.
    qsizetype low = 0;
    qsizetype high = kept.size();
    const auto shortened = [&](qsizetype keptLength) {
        // Every mode but ElideRight cuts in the middle, an odd character going to the start: 5
        // kept are 3 and 2.
        const qsizetype head = mode == Qt::ElideRight ? keptLength : (keptLength + 1) / 2;
        return kept.left(head) + ellipsis + kept.right(keptLength - head);
    };
    while (low < high) {
        // Rounded up so that the search ends: with low 3 and high 4 it tries 4, where rounding
        // down would try 3 for ever.
        const qsizetype middle = (low + high + 1) / 2;
        if (lineCount(shortened(middle), font, width) <= lines)
            low = middle;
        else
            high = middle - 1;
    }
    // At 0 the ellipsis stands alone, even where it does not fit itself.
    return shortened(low);
}
