#pragma once

#include "views/widgets/ApplicationProxyStyle.h"

#include <QProxyStyle>

// The application's own style, but with a check box's box outlined in the secondary text colour. The style's
// own edge is a shade of the window colour, which all but vanishes in a dark palette (and reads faintly in a
// light one), so an unchecked box could not be seen.
class CheckBoxEdgeStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // One for the whole application, made when first asked for and deleted with the application.
    static CheckBoxEdgeStyle *instance();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    friend CheckBoxEdgeStyle *applicationProxyStyle<CheckBoxEdgeStyle>();
    explicit CheckBoxEdgeStyle(QStyle *base);
};
