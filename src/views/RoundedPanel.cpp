/*
 * Paints a filled rounded rectangle and, depending on the outline set, a thin edge around it;
 * setOutline() asks for a repaint only when the value changes.
 */
#include "RoundedPanel.h"

#include "Style.h"

#include <QPainter>
#include <QPainterPath>

RoundedPanel::RoundedPanel(int radius, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
{
}

void RoundedPanel::setOutline(Outline outline)
{
    if (m_outline == outline)
        return;
    m_outline = outline;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset keeps the whole 1 pixel edge inside the widget, where it would
    // otherwise be clipped.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, m_radius, m_radius);
    painter.fillPath(shape, Style::controlBackground(palette()));
    // The fill is already painted, so a panel without an outline still has its background.
    if (m_outline == Outline::none)
        return;
    QColor edge = m_outline == Outline::warning ? Style::warning(palette()) : palette().color(QPalette::WindowText);
    edge.setAlphaF(m_outline == Outline::warning ? 0.45 : 0.08);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(shape);
}
