#pragma once

#include "views/widgets/ControlEdgeStyle.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

// The one proxy style of its kind for the whole application: made when first asked for, over a style of the
// application's kind of its own with the application's control edges (a proxy takes its base style over), and
// deleted with the application.
template <typename ProxyStyle>
ProxyStyle *applicationProxyStyle()
{
    static QPointer<ProxyStyle> style;
    if (!style) {
        style = new ProxyStyle(ControlEdgeStyle::create());
        style->setParent(qApp);
    }
    return style;
}
