#include "views/widgets/RoundedBorderOverlay.h"

#include "views/widgets/Style.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

RoundedBorderOverlay::RoundedBorderOverlay(qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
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

std::array<QRect, 4> RoundedBorderOverlay::cornerSquares() const
{
    const QRect whole = rect();
    const int side = static_cast<int>(std::ceil(m_radius)) + 1;
    const int right = whole.right() - side + 1;
    const int bottom = whole.bottom() - side + 1;
    return {QRect(whole.left(), whole.top(), side, side), QRect(right, whole.top(), side, side),
            QRect(whole.left(), bottom, side, side), QRect(right, bottom, side, side)};
}

void RoundedBorderOverlay::resizeEvent(QResizeEvent *event)
{
    // The overlay covers only its edge and corners, so that what changes inside it (a keystroke in an editor
    // under it) never has the overlay drawn again.
    const QRect whole = rect();
    QRegion edge = QRegion(whole).subtracted(whole.adjusted(1, 1, -1, -1));
    for (const QRect &square : cornerSquares())
        edge += square;
    setMask(edge);
    QWidget::resizeEvent(event);
}

void RoundedBorderOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor line = Style::separator(palette());
    const QRect whole = rect();
    const int side = cornerSquares().front().width();
    // The straight edges as thin rectangles: filling or stroking the whole outline would cost as much as
    // painting the editor under it. The raster engine hands a blend of more than about a hundred lines to its
    // worker threads, and waking them costs far more than blending a one-point line: the sides go in pieces.
    painter.fillRect(whole.left() + side, whole.top(), whole.width() - 2 * side, 1, line);
    painter.fillRect(whole.left() + side, whole.bottom(), whole.width() - 2 * side, 1, line);
    constexpr int piece = 64;
    for (int top = whole.top() + side; top <= whole.bottom() - side; top += piece) {
        const int height = std::min(piece, whole.bottom() - side - top + 1);
        painter.fillRect(whole.left(), top, 1, height, line);
        painter.fillRect(whole.right(), top, 1, height, line);
    }

    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath edge;
    edge.addRoundedRect(QRectF(whole).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    for (const QRect &square : cornerSquares()) {
        QPainterPath outside;
        outside.addRect(square);
        painter.setClipRect(square);
        painter.fillPath(outside.subtracted(edge), palette().color(QPalette::Window));
        painter.strokePath(edge, QPen(line, 1));
    }
}
