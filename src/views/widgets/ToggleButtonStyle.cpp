#include "views/widgets/ToggleButtonStyle.h"

#include <QPainter>
#include <QStyleOption>

ToggleButtonStyle::ToggleButtonStyle(QStyle *base)
    : QProxyStyle(base)
{
}

ToggleButtonStyle *ToggleButtonStyle::instance()
{
    return applicationProxyStyle<ToggleButtonStyle>();
}

void ToggleButtonStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                      const QWidget *widget) const
{
    // The application's ring shows which toggle has the keyboard; the style's own mark, a wash of the
    // highlight over the button, would lighten the fill under an "on" toggle's text below 4.5:1.
    if (element == PE_FrameFocusRect)
        return;
    if (element != PE_PanelButtonTool || !(option->state & State_On)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QColor fill = option->palette.color(QPalette::Button);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(fill.darker(120), 1));
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter->restore();
}
