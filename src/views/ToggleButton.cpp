/*
 * Builds a checkable tool button with its icon beside its text; the parent passed in owns the
 * button through Qt.
 */
#include "ToggleButton.h"

#include "SymbolIcons.h"

#include <QToolButton>

QToolButton *makeToggleButton(const QString &text, const QString &symbolName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(SymbolIcons::icon(symbolName));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCheckable(true);
    return button;
}
