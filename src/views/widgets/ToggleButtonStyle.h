#pragma once

#include "views/widgets/ApplicationProxyStyle.h"

#include <QProxyStyle>

// The application's own style, but with a button that is on filled in exactly its palette's button colour. The
// style's own panel lightens and shades that colour, so a fill chosen to carry light text at 4.5:1 would be
// painted lighter than that; its focus mark would too, and the application's focus ring shows the keyboard.
class ToggleButtonStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // One for the whole application, made when first asked for and deleted with the application.
    static ToggleButtonStyle *instance();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    friend ToggleButtonStyle *applicationProxyStyle<ToggleButtonStyle>();
    explicit ToggleButtonStyle(QStyle *base);
};
