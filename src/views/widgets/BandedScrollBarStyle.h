#pragma once

#include "views/widgets/ApplicationProxyStyle.h"

#include <QProxyStyle>

// The application's own style, but with scroll bars drawn band by band, each a few dozen pixels long, and copied
// in. The raster engine hands any fill or line longer than about a hundred pixels to its worker threads, and
// waking them costs far more than drawing a scroll bar's gradients on the painting thread. A band is drawn as the
// whole bar would be, into an image of its own size, so that nothing the style draws can reach past it.
class BandedScrollBarStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // One for the whole application, made when first asked for and deleted with the application.
    static BandedScrollBarStyle *instance();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

private:
    friend BandedScrollBarStyle *applicationProxyStyle<BandedScrollBarStyle>();
    explicit BandedScrollBarStyle(QStyle *base);
};
