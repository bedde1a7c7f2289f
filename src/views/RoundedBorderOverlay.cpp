/*
 * Draws a rounded edge over its parent and paints the corners outside it in the window colour, so
 * square content beneath looks rounded. An event filter on the parent keeps the overlay the
 * parent's size and above its other children.
 */
#include "RoundedBorderOverlay.h"

#include "Style.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

RoundedBorderOverlay::RoundedBorderOverlay(qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // The parent must not be null: it is used here and for the geometry below.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    raise();
}

bool RoundedBorderOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

void RoundedBorderOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath edge;
    // Half a pixel inwards centres the 1 pixel line on the outermost pixels: at width 100 it runs
    // from 0.5 to 99.5.
    edge.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    QPainterPath corners;
    corners.addRect(rect());
    painter.fillPath(corners.subtracted(edge), palette().color(QPalette::Window));
    painter.setPen(QPen(Style::separator(palette()), 1));
    painter.drawPath(edge);
}
