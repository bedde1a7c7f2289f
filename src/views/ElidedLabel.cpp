/*
 * Measures and draws wrapped text with one shared line-breaking routine, so that the height asked
 * for and the lines painted agree. The text is stored whole; a shortened copy is worked out again
 * at each paint from the current width and is never kept. Setters only store a value and ask for a
 * repaint or a new layout.
 */
#include "ElidedLabel.h"

#include "OutsideText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr QChar ellipsis(0x2026);

// Sets the width of each line before reading its height, and stacks the lines by their unrounded
// heights.
void layOut(QTextLayout &layout, int width)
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

} // namespace

ElidedLabel::ElidedLabel(int maximumLines, QWidget *parent)
    : QWidget(parent)
    , m_maximumLines(std::max(1, maximumLines))
{
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedLabel::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    setToolTip(plainToolTip(text));
    setAccessibleName(text);
    updateGeometry();
    update();
}

// No new geometry is needed: the size hints measure the whole text, whatever the mode.
void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    update();
}

QString ElidedLabel::shownText() const
{
    return fitted(width());
}

int ElidedLabel::lineCount(const QString &text, int width) const
{
    QTextLayout layout(text, font());
    layOut(layout, width);
    return layout.lineCount();
}

QString ElidedLabel::fitted(int width) const
{
    if (width <= 0 || lineCount(m_text, width) <= m_maximumLines)
        return m_text;
    // Keep as many characters as fit: the start, or half from each end around the ellipsis.
    qsizetype low = 0;
    // Binary search on the number of characters kept. With 10 characters the first try is 5: 3
    // from the start and 2 from the end in the middle mode, or the first 5 for ElideRight.
    qsizetype high = m_text.size();
    const auto shortened = [&](qsizetype kept) {
        const qsizetype head = m_elideMode == Qt::ElideRight ? kept : (kept + 1) / 2;
        return m_text.left(head) + ellipsis + m_text.right(kept - head);
    };
    while (low < high) {
        // Rounded up, so that low = middle always moves forward; with low 4 and high 5, rounding
        // down would try 4 for ever.
        const qsizetype middle = (low + high + 1) / 2;
        if (lineCount(shortened(middle), width) <= m_maximumLines)
            low = middle;
        else
            high = middle - 1;
    }
    // If not even one character fits, low is 0 and the ellipsis stands alone.
    return shortened(low);
}

int ElidedLabel::heightForWidth(int width) const
{
    const int lines = m_text.isEmpty() ? 1 : std::clamp(lineCount(m_text, width), 1, m_maximumLines);
    return linesHeight(lines);
}

int ElidedLabel::linesHeight(int lines) const
{
    // The lines are drawn one below the other at the font's full height, fractions and all: a height rounded
    // line by line would cut off the bottom of the last line (an underscore, a descender).
    return int(std::ceil(lines * QFontMetricsF(font()).height()));
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {std::min(metrics.horizontalAdvance(m_text), metrics.averageCharWidth() * 40), heightForWidth(width())};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {QFontMetrics(font()).averageCharWidth() * 4, linesHeight(1)};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An enabled label uses the active colours even in an inactive window.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    QTextLayout layout(fitted(width()), font());
    layOut(layout, width());
    layout.draw(&painter, QPointF(0, 0));
}
