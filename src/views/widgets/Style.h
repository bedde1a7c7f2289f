#pragma once

#include "views/widgets/StyleScales.h"
#include "views/widgets/TextStyle.h"

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

// The window's fonts and colours, all derived from the application's font and palette, so the window
// reads the same way in light and dark palettes and at the user's font size.
namespace Style {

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
// The edge of a text field, a button or a panel that floats over content: as faint as it may be while it reads
// at 3:1 against the window and against a field's and a button's fill, so the control can be made out.
QColor controlEdge(const QPalette &palette);
// The edge of a card that needs a look: the warning colour, whole, which reads at 3:1 where a tint of it would not.
QColor warningEdge(const QPalette &palette);
// The background of tiles, cards and panels.
QColor controlBackground(const QPalette &palette);
// The window's own background: a bar that floats over content and must hide what lies under it.
QColor windowBackground(const QPalette &palette);
// A panel that belongs with the selection or stands apart from its neighbours: the accent, tinted.
QColor accentTint(const QPalette &palette);
// Text on a strong fill (a badge on the accent or warning colour); the fill is brought under it by fillUnder.
QColor textOnFill();
// The colour with the given opacity, its own opacity included.
QColor withAlpha(QColor colour, double alpha);

// How far apart two opaque colours read, from 1 to 21, as accessibility guidelines measure it: text wants
// 4.5 and more against its background, a control's edge 3 and more.
double contrastRatio(const QColor &first, const QColor &second);
// The fill, darkened under light text or lightened under dark text, until the text on it reads at 4.5:1: a
// badge or a selected segment keeps its hue and its text stays legible.
QColor fillUnder(const QColor &text, const QColor &fill);
// The text colour, darkened on a light background or lightened on a dark one, until it reads at 4.5:1 there:
// an accent or a tone colour keeps its hue on a tinted card.
QColor readableOn(const QColor &text, const QColor &background);
// The colour a translucent colour shows laid over an opaque one.
QColor composited(const QColor &over, const QColor &under);
// The ring around the control that has the keyboard: the accent, darkened in a light palette or lightened in a
// dark one, until it reads at 3:1 against every surface a control stands on.
QColor focusRing(const QPalette &palette);

// A desktop's palette may leave the placeholder text colour unset (Qt's KDE theme does: a dark scheme then
// shows black placeholders on a black field) or make it faint (half the text colour reads at 4:1). The
// application's placeholder colour is kept at 4.5:1 against its fields, now and after every change of palette.
void keepPlaceholderTextReadable();

// A label in a text style, optionally in the secondary colour; it follows later changes of the palette.
void apply(QWidget *label, TextStyle style, bool secondary = false);
// A widget's text in the secondary colour, a button's title included.
void makeSecondary(QWidget *widget);
void makeWarning(QWidget *widget);
// Back to the palette's own text colour, following no colour of its own any longer.
void makePlain(QWidget *widget);

} // namespace Style
