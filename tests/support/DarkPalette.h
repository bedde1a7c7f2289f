/*
 * Builds a fixed dark palette by starting from a default QPalette and overwriting its roles.
 * Colours are set for all states first and then changed for disabled text, so the order of the
 * calls matters.
 */
#pragma once

#include <QColor>
#include <QPalette>

// The dark palette the screenshots are taken in and the contrast of the window's colours is checked against: a
// desktop's dark appearance, as the application meets it.
inline QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x2b, 0x2b, 0x2e);
    const QColor base(0x1f, 0x1f, 0x22);
    const QColor text(0xe8, 0xe8, 0xea);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3d));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    // The shades run from light to dark around the button colour: 0x48, 0x3e, the button at 0x3a,
    // then 0x24, 0x18 and black.
    palette.setColor(QPalette::Light, QColor(0x48, 0x48, 0x4b));
    palette.setColor(QPalette::Midlight, QColor(0x3e, 0x3e, 0x41));
    palette.setColor(QPalette::Mid, QColor(0x24, 0x24, 0x26));
    palette.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x78, 0xae, 0xed));
    const QColor disabled(0x7a, 0x7a, 0x7e);
    // Must follow the general colours: setColor without a group sets every group, so a later call
    // for one of these roles would overwrite its disabled colour.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}
