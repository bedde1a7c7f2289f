/*
 * Stacks a symbol, a title and a description once, in the constructor. The equal stretches before
 * and after them share the spare height, which keeps the group in the middle.
 */
#include "views/widgets/ContentUnavailableView.h"

#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"

#include <QLabel>
#include <QVBoxLayout>

ContentUnavailableView::ContentUnavailableView(const QString &symbolName, const QString &title,
                                               const QString &description, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setSpacing(Style::Spacing::regular);
    column->addStretch(1);

    auto *symbol = new QLabel(this);
    // The size is in logical pixels, so a ratio of 2 gives an image of 80 by 80. Colour and ratio
    // are read here once and the finished image does not follow later changes.
    symbol->setPixmap(SymbolIcons::icon(symbolName, Style::secondaryText(palette())).pixmap(QSize(40, 40), devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol);

    auto *titleLabel = new QLabel(title, this);
    // The object names let the two labels be told apart with findChild.
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setTextFormat(Qt::PlainText);
    Style::apply(titleLabel, Style::TextStyle::title3);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    column->addWidget(titleLabel);

    auto *descriptionLabel = new QLabel(description, this);
    descriptionLabel->setObjectName(QStringLiteral("description"));
    descriptionLabel->setTextFormat(Qt::PlainText);
    Style::apply(descriptionLabel, Style::TextStyle::callout, true);
    descriptionLabel->setAlignment(Qt::AlignCenter);
    // Wrapping lets a long description take more lines instead of forcing the view as wide as its
    // text.
    descriptionLabel->setWordWrap(true);
    column->addWidget(descriptionLabel);
    column->addStretch(1);
}
