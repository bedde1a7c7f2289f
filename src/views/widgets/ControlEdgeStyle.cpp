#include "views/widgets/ControlEdgeStyle.h"

#include "views/widgets/Style.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

QString applicationBaseStyleName()
{
    QStyle *style = QApplication::style();
    if (const auto *edges = qobject_cast<ControlEdgeStyle *>(style))
        return edges->baseStyle()->name();
    return style->name();
}

// A button that opens its menu however it is clicked, not one with an arrow part of its own for the menu.
bool opensMenuOnClick(const QStyleOptionToolButton &button)
{
    return (button.features & QStyleOptionToolButton::HasMenu)
        && !(button.features & QStyleOptionToolButton::MenuButtonPopup);
}

bool isIndicatorSide(QStyle::PixelMetric metric)
{
    return metric == QStyle::PM_IndicatorWidth || metric == QStyle::PM_IndicatorHeight
        || metric == QStyle::PM_ExclusiveIndicatorWidth || metric == QStyle::PM_ExclusiveIndicatorHeight;
}

} // namespace

ControlEdgeStyle::ControlEdgeStyle(const QString &baseName)
    : QProxyStyle(QStyleFactory::create(baseName))
{
}

ControlEdgeStyle *ControlEdgeStyle::create()
{
    return new ControlEdgeStyle(applicationBaseStyleName());
}

void ControlEdgeStyle::useForApplication()
{
    if (!qobject_cast<ControlEdgeStyle *>(QApplication::style()))
        QApplication::setStyle(create());
}

void ControlEdgeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const bool isField = element == PE_FrameLineEdit;
    const bool isButton = element == PE_PanelButtonCommand && !(option->state & State_AutoRaise);
    // A control that wears the focus outline keeps it as the style draws it: a field whenever it has the focus, a
    // button only when the focus came from the keyboard. A flat button has no edge to draw.
    const bool wearsFocus = (option->state & State_HasFocus)
        && (isField || (option->state & State_KeyboardFocusChange));
    if ((!isField && !isButton) || wearsFocus)
        return;
    if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        button && (button->features & QStyleOptionButton::Flat))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Style::controlEdge(option->palette), 1));
    painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter->restore();
}

void ControlEdgeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                          const QWidget *widget) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionToolButton *>(option);
    if (control != CC_ToolButton || !button || !opensMenuOnClick(*button))
        return QProxyStyle::drawComplexControl(control, option, painter, widget);
    // The style tucks the arrow of a button that opens a menu into its corner, a pixel from the edge and against the
    // end of the title, where it reads against neither: it gets a room of its own at the button's end instead.
    QStyleOptionToolButton panel = *button;
    panel.features &= ~QStyleOptionToolButton::HasMenu;
    panel.text.clear();
    panel.icon = QIcon();
    QProxyStyle::drawComplexControl(control, &panel, painter, widget);

    const int side = arrowSide(*button, widget);
    const int frame = proxy()->pixelMetric(PM_DefaultFrameWidth, button, widget);
    const QRect whole = button->rect;
    QStyleOptionToolButton label = *button;
    label.rect = visualRect(button->direction, whole,
                            whole.adjusted(frame, frame, -frame - side - 2 * arrowGap, -frame));
    proxy()->drawControl(CE_ToolButtonLabel, &label, painter, widget);

    QStyleOptionToolButton arrow = *button;
    arrow.rect = visualRect(button->direction, whole,
                            QRect(whole.right() - frame - arrowGap - side + 1, whole.center().y() - side / 2, side, side));
    proxy()->drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
}

QSize ControlEdgeStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                                         const QWidget *widget) const
{
    QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    const auto *button = qstyleoption_cast<const QStyleOptionToolButton *>(option);
    if (type == CT_ToolButton && button && opensMenuOnClick(*button))
        size.rwidth() += arrowSide(*button, widget) + 2 * arrowGap;
    return size;
}

int ControlEdgeStyle::arrowSide(const QStyleOptionToolButton &button, const QWidget *widget) const
{
    // As large as the style draws it in its corner.
    return std::max(1, proxy()->pixelMetric(PM_MenuButtonIndicator, &button, widget) - 6);
}

int ControlEdgeStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    const int own = QProxyStyle::pixelMetric(metric, option, widget);
    if (!isIndicatorSide(metric))
        return own;
    // As tall as most of a line of the text beside it: at a large font a box of the style's size is a speck.
    const QFont font = widget ? widget->font() : QApplication::font();
    return std::max(own, static_cast<int>(std::lround(QFontMetricsF(font).height() * 0.8)));
}
