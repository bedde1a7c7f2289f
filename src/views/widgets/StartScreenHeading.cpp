/*
 * Gives a screen its column layout, headed by a symbol and a title that the screen owns. The
 * screen must not have a layout before this.
 */
#include "views/widgets/StartScreenHeading.h"

#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"

#include <QLabel>
#include <QVBoxLayout>

QVBoxLayout *makeStartScreenColumn(QWidget *screen, const QString &symbolName, const QString &title)
{
    auto *column = new QVBoxLayout(screen);
    column->setContentsMargins(Style::margins(Style::Spacing::spacious));
    column->setSpacing(Style::Spacing::section);
    auto *symbol = new QLabel(screen);
    // Rendered for the screen's pixel ratio: at a ratio of 2, 96 by 96 pixels are shown at 48 by
    // 48 and stay sharp.
    symbol->setPixmap(SymbolIcons::icon(symbolName, Style::secondaryText(screen->palette()))
                          .pixmap(QSize(48, 48), screen->devicePixelRatioF()));
    auto *heading = new QLabel(title, screen);
    Style::apply(heading, Style::TextStyle::title);
    heading->setTextFormat(Qt::PlainText);
    for (QLabel *label : {symbol, heading})
        column->addWidget(label, 0, Qt::AlignHCenter);
    return column;
}
