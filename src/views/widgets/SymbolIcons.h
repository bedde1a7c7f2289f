#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The icons of the window, named by the design's symbol names ("doc.text.magnifyingglass"). Each comes from
// the desktop's icon theme where it has one and from our own drawings otherwise, and is drawn in one colour
// taken from the palette when it is painted, so it reads on light and dark palettes and follows a change of
// palette.
namespace SymbolIcons {

// In the palette's text colour (the highlighted text colour when selected, the disabled one when disabled).
QIcon icon(const QString &symbolName);
// In a colour of its own, such as a warning's orange.
QIcon icon(const QString &symbolName, const QColor &tint);

// The freedesktop icon name the symbol stands for; empty for a name the table does not know.
QString themeIconName(const QString &symbolName);
// Makes the desktop's icon theme reachable where the platform sets none (offscreen, a bare X server).
void useDesktopIconTheme();

} // namespace SymbolIcons
