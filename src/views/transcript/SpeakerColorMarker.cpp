/*
 * Paints a small filled circle whose colour is looked up again at each paint from the slot and the
 * widget's current palette, so a switch between light and dark leaves no stored colour to bring up
 * to date.
 */
#include "views/transcript/SpeakerColorMarker.h"

#include "views/transcript/SpeakerMarkerPalette.h"
#include "views/widgets/Style.h"

#include <QPainter>

namespace {

constexpr int diameter = 9;

} // namespace

SpeakerColorMarker::SpeakerColorMarker(int slot, QWidget *parent)
    : QWidget(parent)
    , m_slot(slot)
{
    setFixedSize(diameter, diameter);
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SpeakerColorMarker::setSlot(int slot)
{
    if (slot == m_slot)
        return;
    m_slot = slot;
    update();
}

QColor SpeakerColorMarker::color() const
{
    return SpeakerMarkerPalette::color(m_slot, Style::isDark(palette()) ? SpeakerMarkerPalette::ColorScheme::dark
                                                                         : SpeakerMarkerPalette::ColorScheme::light);
}

QSize SpeakerColorMarker::sizeHint() const
{
    return {diameter, diameter};
}

void SpeakerColorMarker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color());
    // Half a pixel in on each side: the 9-pixel square gives an 8-pixel circle, whose smoothed
    // edge stays inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
