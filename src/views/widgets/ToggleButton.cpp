/*
 * Builds a checkable tool button and recolours it whenever its state changes, by a click or from
 * code, since it listens to toggled. ToggleButtonStyle paints the fill from the palette set here.
 */
#include "views/widgets/ToggleButton.h"

#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"
#include "views/widgets/ToggleButtonStyle.h"

#include <QApplication>
#include <QToolButton>

QToolButton *makeToggleButton(const QString &text, const QString &symbolName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(SymbolIcons::icon(symbolName));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCheckable(true);
    button->setStyle(ToggleButtonStyle::instance());
    // A pressed-in frame alone hardly shows in dark palettes: a button that is on takes the selection colours,
    // its symbol too.
    QObject::connect(button, &QToolButton::toggled, button, [button, symbolName](bool on) {
        // Starting from the application's palette each time lets switching off drop the selection
        // colours.
        QPalette palette = QApplication::palette();
        if (on) {
            const QColor text = palette.color(QPalette::HighlightedText);
            palette.setColor(QPalette::Button, Style::fillUnder(text, palette.color(QPalette::Highlight)));
            palette.setColor(QPalette::ButtonText, text);
        }
        button->setPalette(palette);
        // An untinted icon would be painted in the window text colour, so the "on" state passes
        // its own.
        button->setIcon(on ? SymbolIcons::icon(symbolName, palette.color(QPalette::HighlightedText))
                           : SymbolIcons::icon(symbolName));
    });
    return button;
}
