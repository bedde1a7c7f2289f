#pragma once

#include <QColor>
#include <QPalette>

// The palette a KDE Plasma user with the Breeze Dark colour scheme hands the application, as Qt 6.4's KDE
// platform theme builds it: the scheme's colours for the roles the theme reads, the disabled and shade roles
// worked out from the button colour as the theme does, and every other role (PlaceholderText among them) left
// as the palette the theme starts from has it. Built after the application exists, that start is the
// application's own palette, as the theme's is Qt's default one.
inline QPalette breezeDarkPalette()
{
    QPalette palette;
    const QColor foreground(0xfc, 0xfc, 0xfc);
    palette.setColor(QPalette::Button, QColor(0x29, 0x2c, 0x30));
    palette.setColor(QPalette::Window, QColor(0x20, 0x23, 0x26));
    palette.setColor(QPalette::Text, foreground);
    palette.setColor(QPalette::WindowText, foreground);
    palette.setColor(QPalette::Base, QColor(0x14, 0x16, 0x18));
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    palette.setColor(QPalette::HighlightedText, foreground);
    palette.setColor(QPalette::AlternateBase, QColor(0x1d, 0x1f, 0x22));
    palette.setColor(QPalette::ButtonText, foreground);
    palette.setColor(QPalette::Link, QColor(0x1d, 0x99, 0xf3));
    palette.setColor(QPalette::LinkVisited, QColor(0x9b, 0x59, 0xb6));
    palette.setColor(QPalette::ToolTipBase, QColor(0x29, 0x2c, 0x30));
    palette.setColor(QPalette::ToolTipText, foreground);

    const QColor button = palette.color(QPalette::Button);
    const bool lightButton = button.value() > 128;
    const QColor dark = button.darker(lightButton ? 200 : 50);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, dark);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, dark);
    palette.setColor(QPalette::Disabled, QPalette::Button, button);
    palette.setColor(QPalette::Disabled, QPalette::Text, dark);
    palette.setColor(QPalette::Disabled, QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Base, button);
    palette.setColor(QPalette::Disabled, QPalette::Window, button);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, button.darker(lightButton ? 150 : 75));
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, button.lighter(lightButton ? 150 : 125));
    palette.setColor(QPalette::Light, button.lighter(lightButton ? 200 : 50));
    palette.setColor(QPalette::Midlight, button.lighter(lightButton ? 150 : 125));
    palette.setColor(QPalette::Mid, button.darker(lightButton ? 150 : 75));
    palette.setColor(QPalette::Dark, dark);
    return palette;
}
