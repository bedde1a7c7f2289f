#pragma once

#include <QMargins>

// The steps the window's layouts are measured in, apart from the colours and fonts of Style.h: a part that only
// lays itself out by them does not build again when a colour changes.
namespace Style {

// The spacing scale: every gap between the parts of a view and every margin around them is one of these steps,
// so that views built apart still line up and breathe alike.
namespace Spacing {
inline constexpr int hairline = 2;
inline constexpr int tight = 4;
inline constexpr int snug = 6;
inline constexpr int regular = 8;
inline constexpr int relaxed = 10;
inline constexpr int inset = 12;
inline constexpr int wide = 14;
inline constexpr int block = 16;
inline constexpr int section = 20;
inline constexpr int page = 24;
inline constexpr int spacious = 40;
} // namespace Spacing

// Margins of spacing steps: the same on every side, or one step across and one down.
inline QMargins margins(int all)
{
    return {all, all, all, all};
}
inline QMargins margins(int horizontal, int vertical)
{
    return {horizontal, vertical, horizontal, vertical};
}

// Corner radii of rounded shapes, from a list's card to a screen's panel.
namespace Radius {
// A text field's or an editor's frame.
inline constexpr int field = 6;
inline constexpr int card = 8;
inline constexpr int tile = 10;
inline constexpr int panel = 12;
} // namespace Radius

// How strongly a colour laid over the background shows through: one step per kind of emphasis.
namespace Alpha {
// A hover, a selected row's wash, the edge of an ordinary card.
inline constexpr double faint = 0.08;
// A panel or badge tinted by its meaning.
inline constexpr double tint = 0.12;
// The highlighted card of a list.
inline constexpr double selection = 0.16;
// Thin lines between rows and around panels.
inline constexpr double line = 0.18;
// The highlighted card's edge.
inline constexpr double edge = 0.5;
} // namespace Alpha

} // namespace Style
