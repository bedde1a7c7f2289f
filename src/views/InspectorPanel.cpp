/*
 * Paints a rounded panel by calling a colour function with the current palette, so the function
 * pointer must not be null.
 */
#include "InspectorPanel.h"

#include <QPainter>
#include <QPainterPath>

InspectorPanel::InspectorPanel(Fill fill, double opacity, QWidget *parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_opacity(opacity)
{
}

void InspectorPanel::setFill(Fill fill, double opacity)
{
    if (m_fill == fill && m_opacity == opacity)
        return;
    m_fill = fill;
    m_opacity = opacity;
    update();
}

void InspectorPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = m_fill(palette());
    // Scales the colour's own alpha rather than replacing it: 0.5 at opacity 0.5 becomes 0.25.
    colour.setAlphaF(colour.alphaF() * m_opacity);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, colour);
}
