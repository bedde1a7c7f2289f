/*
 * Draws scroll bars through small images and leaves the other complex controls to the base style.
 * The bar is cut along its length into bands; for each, the base style draws the entire bar into
 * an image that keeps only that band, and the image is copied to its place.
 */
#include "views/widgets/BandedScrollBarStyle.h"

#include <QImage>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace {

// Device pixels: below the length at which the raster engine starts its worker threads.
constexpr int bandPixels = 64;

} // namespace

BandedScrollBarStyle::BandedScrollBarStyle(QStyle *base)
    : QProxyStyle(base)
{
}

BandedScrollBarStyle *BandedScrollBarStyle::instance()
{
    return applicationProxyStyle<BandedScrollBarStyle>();
}

void BandedScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                              QPainter *painter, const QWidget *widget) const
{
    if (control != CC_ScrollBar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const qreal ratio = painter->device()->devicePixelRatioF();
    // The limit is in device pixels but the bar is measured in logical ones: at a ratio of 2 a
    // band is 32 long, at 1.5 it is 42. It must be at least 1, or the loop would never advance.
    const int bandLength = std::max(1, static_cast<int>(std::floor(bandPixels / ratio)));
    const QRect whole = option->rect;
    const bool vertical = !(option->state & State_Horizontal);
    const int length = vertical ? whole.height() : whole.width();
    for (int start = 0; start < length; start += bandLength) {
        // The last band takes what is left: a length of 100 with bands of 64 gives 64 and 36.
        const int size = std::min(bandLength, length - start);
        const QRect band = vertical ? QRect(whole.left(), whole.top() + start, whole.width(), size)
                                    : QRect(whole.left() + start, whole.top(), size, whole.height());
        QImage image(band.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter bandPainter(&image);
        // A new painter starts with defaults, so what the style may rely on is carried over from
        // the caller's.
        bandPainter.setPen(painter->pen());
        bandPainter.setBrush(painter->brush());
        bandPainter.setFont(painter->font());
        bandPainter.setBackground(painter->background());
        bandPainter.setLayoutDirection(painter->layoutDirection());
        bandPainter.setRenderHints(painter->renderHints());
        // In the band's own place; the painter's transform applies once, to the image drawn in.
        bandPainter.translate(-band.topLeft());
        // The option still describes the whole bar, so gradients and the slider line up from one
        // band to the next.
        QProxyStyle::drawComplexControl(control, option, &bandPainter, widget);
        bandPainter.end();
        painter->drawImage(band.topLeft(), image);
    }
}
