/*
 * Paints a rounded rectangle from a fill function and an outline kind, both turned into colours
 * only at paint time. The setters store a choice and ask for a repaint; paintEvent then resolves
 * the colours and hands them to the static paint, which works from its arguments alone.
 */
#include "views/widgets/RoundedPanel.h"

#include "views/widgets/Style.h"

#include <QPainter>
#include <QPainterPath>

RoundedPanel::RoundedPanel(Fill fill, int radius, QWidget *parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_radius(radius)
{
}

void RoundedPanel::setFill(Fill fill)
{
    if (m_fill == fill)
        return;
    m_fill = fill;
    update();
}

void RoundedPanel::setOutline(Outline outline)
{
    if (m_outline == outline)
        return;
    m_outline = outline;
    update();
}

QColor RoundedPanel::outlineColour(Outline outline, const QPalette &palette)
{
    switch (outline) {
    case Outline::none: break;
    case Outline::subtle: return Style::withAlpha(palette.color(QPalette::WindowText), Style::Alpha::faint);
    case Outline::control: return Style::controlEdge(palette);
    case Outline::warning: return Style::warningEdge(palette);
    }
    // An invalid colour means no outline. A transparent colour is still valid, so paint treats it
    // as an outline.
    return {};
}

void RoundedPanel::paint(QPainter &painter, const QRect &bounds, const QColor &fill, qreal radius, const QColor &outline,
                         qreal outlineWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A pen 1 wide lies centred on its path: with bounds from 0 to 100, the path at 0.5 makes the
    // left line cover exactly 0 to 1.
    const QRectF area = outline.isValid() ? QRectF(bounds).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(bounds);
    shape.addRoundedRect(area, radius, radius);
    painter.fillPath(shape, fill);
    if (outline.isValid()) {
        painter.setPen(QPen(outline, outlineWidth));
        painter.drawPath(shape);
    }
    painter.restore();
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_fill(palette()), m_radius, outlineColour(m_outline, palette()));
}
