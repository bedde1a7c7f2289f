#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QLabel;
class QWidget;

// The window's text styles and colours, all derived from the application's font and palette, so the window
// reads the same way in light and dark palettes and at the user's font size.
namespace Style {

// The text styles the design names, from the largest to the smallest.
enum class TextStyle { title, title2, title3, headline, body, callout, subheadline, caption, caption2 };

QFont font(TextStyle style);

// Whether the palette is a dark appearance: colours made for one appearance pick their table by it.
bool isDark(const QPalette &palette);
// Subordinate text: the palette's text colour brought towards the background.
QColor secondaryText(const QPalette &palette);
// Warnings: an orange that stands out on the palette's background.
QColor warning(const QPalette &palette);
// Success and "ready" marks.
QColor positive(const QPalette &palette);
QColor accent(const QPalette &palette);
// Thin lines between rows and around panels: the text colour, faint.
QColor separator(const QPalette &palette);
// The background of tiles, cards and panels.
QColor controlBackground(const QPalette &palette);

// How far apart two opaque colours read, from 1 to 21, as accessibility guidelines measure it: text wants
// 4.5 and more against its background, a control's edge 3 and more.
double contrastRatio(const QColor &first, const QColor &second);
// The fill, darkened under light text or lightened under dark text, until the text on it reads at 4.5:1: a
// badge or a selected segment keeps its hue and its text stays legible.
QColor fillUnder(const QColor &text, const QColor &fill);

// A label in a text style, optionally in the secondary colour; it follows later changes of the palette.
void apply(QLabel *label, TextStyle style, bool secondary = false);
// A widget's text in the secondary colour, a button's title included.
void makeSecondary(QWidget *widget);
void makeWarning(QWidget *widget);

} // namespace Style
