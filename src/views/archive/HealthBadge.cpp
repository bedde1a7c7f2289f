/*
 * Measures and paints a badge directly with a painter: a tinted capsule holding a symbol and a
 * title. The measuring and the painting take margins, symbol size and text width from the same
 * constants and font, so a caller must pass one font to both and paint into a rectangle of the
 * measured size for the title to fit.
 */
#include "views/archive/HealthBadge.h"

#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int horizontalMargin = 8;
constexpr int verticalMargin = 5;

} // namespace

QFont HealthBadge::font()
{
    QFont font = Style::font(Style::TextStyle::caption2);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize HealthBadge::size(const QFont &font) const
{
    const QFontMetrics metrics(font);
    // The symbol is a square as high as a line of text, so a font 14 pixels high gives a badge 14
    // + 2 * 5 = 24 pixels high.
    const int iconSize = metrics.height();
    return {horizontalMargin * 2 + iconSize + Style::Spacing::tight + metrics.horizontalAdvance(title),
            verticalMargin * 2 + metrics.height()};
}

QColor HealthBadge::colour(const QPalette &palette) const
{
    switch (tone) {
    case Tone::positive: return Style::positive(palette);
    case Tone::warning: return Style::warning(palette);
    case Tone::neutral: break;
    }
    return Style::secondaryText(palette);
}

void HealthBadge::paint(QPainter *painter, const QRect &rect, const QPalette &palette, const QFont &font) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = colour(palette);
    fill.setAlphaF(Style::Alpha::tint);
    // Its words and symbol keep 4.5:1 against the tint they stand on, laid over the card.
    const QColor toneColour = Style::readableOn(colour(palette), Style::composited(fill, Style::controlBackground(palette)));
    QPainterPath capsule;
    const qreal radius = rect.height() / 2.0;
    capsule.addRoundedRect(QRectF(rect), radius, radius);
    painter->fillPath(capsule, fill);

    painter->setFont(font);
    const QFontMetrics metrics(font);
    const int iconSize = metrics.height();
    const QRect iconRect(rect.left() + horizontalMargin, rect.top() + (rect.height() - iconSize) / 2, iconSize, iconSize);
    SymbolIcons::icon(systemImage, toneColour).paint(painter, iconRect);
    painter->setPen(toneColour);
    // QRect::right() is the last pixel inside, hence the + 1. In a badge 100 wide starting at 0, a
    // 14 pixel symbol covers 8 to 21, and the text runs from 22 plus the gap to 99, the right
    // margin included.
    const QRect textRect(iconRect.right() + 1 + Style::Spacing::tight, rect.top(),
                         rect.right() - iconRect.right() - Style::Spacing::tight, rect.height());
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, title);
    painter->restore();
}
