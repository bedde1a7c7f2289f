#include "views/widgets/ElidedLabel.h"

#include "views/widgets/OutsideText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr QChar ellipsis(0x2026);
// The widest a label of several lines asks to be: a comfortable line of reading.
constexpr int readingWidthInCharacters = 80;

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

ElidedLabel::ElidedLabel(int maximumLines, Qt::TextElideMode mode, QWidget *parent)
    : QWidget(parent)
    , m_maximumLines(std::max(1, maximumLines))
    , m_elideMode(mode)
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
    setAccessibleName(text);
    updateToolTip();
    updateGeometry();
    update();
}

void ElidedLabel::setMaximumLines(int maximumLines)
{
    maximumLines = std::max(1, maximumLines);
    if (m_maximumLines == maximumLines)
        return;
    m_maximumLines = maximumLines;
    updateToolTip();
    updateGeometry();
    update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    if (m_elideMode == mode)
        return;
    m_elideMode = mode;
    updateToolTip();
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
    qsizetype high = m_text.size();
    const auto shortened = [&](qsizetype kept) {
        const qsizetype head = m_elideMode == Qt::ElideRight ? kept : (kept + 1) / 2;
        return m_text.left(head) + ellipsis + m_text.right(kept - head);
    };
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (lineCount(shortened(middle), width) <= m_maximumLines)
            low = middle;
        else
            high = middle - 1;
    }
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
    // Rounded up: a width rounded down would be a fraction of a pixel short, and the whole text would be shortened.
    int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text)));
    if (m_maximumLines > 1)
        width = std::min(width, QFontMetrics(font()).averageCharWidth() * readingWidthInCharacters);
    return {width, heightForWidth(width > 0 ? width : this->width())};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {QFontMetrics(font()).averageCharWidth() * 4, linesHeight(1)};
}

void ElidedLabel::updateToolTip()
{
    const QString shown = shownText();
    setToolTip(shown == m_text ? QString() : plainToolTip(m_text));
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateToolTip();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateToolTip();
        updateGeometry();
    }
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    QTextLayout layout(fitted(width()), font());
    layOut(layout, width());
    // Centred in a row that gives it more height than its lines take, as a label's text is.
    const qreal spare = height() - layout.boundingRect().height();
    layout.draw(&painter, QPointF(0, std::max(0.0, std::floor(spare / 2))));
}
