/*
 * Sizes and paints a capsule with an icon and a title, both in the colour of its tone. The size
 * hint and the painting use the same margins and font height, so a change to one must be made in
 * the other.
 */
#include "HealthBadge.h"

#include "Style.h"
#include "SymbolIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int horizontalMargin = 8;
constexpr int verticalMargin = 5;
constexpr int iconGap = 4;

QFont badgeFont()
{
    QFont font = Style::font(Style::TextStyle::caption2);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

HealthBadge::HealthBadge(const QString &title, const QString &systemImage, Tone tone, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_systemImage(systemImage)
    , m_tone(tone)
{
    setFont(badgeFont());
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize HealthBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int iconSize = metrics.height();
    // With a font height of 12 and a title 50 wide, this gives 16 + 12 + 4 + 50 = 82 by 22.
    return {horizontalMargin * 2 + iconSize + iconGap + metrics.horizontalAdvance(m_title),
            verticalMargin * 2 + metrics.height()};
}

// Read from the palette at each paint, so no colour goes stale when the palette changes.
QColor HealthBadge::toneColour() const
{
    switch (m_tone) {
    case Tone::positive: return Style::positive(palette());
    case Tone::warning: return Style::warning(palette());
    case Tone::neutral: break;
    }
    return Style::secondaryText(palette());
}

void HealthBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = toneColour();
    QPainterPath capsule;
    const qreal radius = height() / 2.0;
    capsule.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(capsule, Style::withAlpha(colour, Style::Alpha::tint));

    const QFontMetrics metrics(font());
    const int iconSize = metrics.height();
    const QRect iconRect(horizontalMargin, (height() - iconSize) / 2, iconSize, iconSize);
    SymbolIcons::icon(m_systemImage, colour).paint(&painter, iconRect);
    painter.setPen(colour);
    // QRect::right() is the last pixel inside, hence the + 1: an icon 12 wide at 8 ends at 19, and
    // the text starts at 24.
    const QRect textRect(iconRect.right() + 1 + iconGap, 0, width() - iconRect.right() - 1 - iconGap, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, m_title);
}
