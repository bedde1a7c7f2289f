/*
 * Lets the base style draw every primitive first, then strokes an outline over a check box's
 * indicator, leaving its fill and mark as the style drew them.
 */
#include "views/widgets/CheckBoxEdgeStyle.h"

#include "views/widgets/Style.h"

#include <QPainter>
#include <QStyleOption>

CheckBoxEdgeStyle::CheckBoxEdgeStyle(QStyle *base)
    : QProxyStyle(base)
{
}

CheckBoxEdgeStyle *CheckBoxEdgeStyle::instance()
{
    return applicationProxyStyle<CheckBoxEdgeStyle>();
}

void CheckBoxEdgeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                      const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Style::secondaryText(option->palette), 1));
    // A one pixel pen is centred on its path, so the half pixel puts it on whole pixels. A 16
    // pixel box is outlined from 0.5 to 14.5, leaving its last row and column free.
    painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -1.5, -1.5));
    painter->restore();
}
