// The window's text and control colours, worked out from the palette roles they come from, read at the
// contrast accessibility guidelines ask for (4.5:1 for text, 3:1 for a control's edge) in the light palette and
// in a dark one.

#include "BreezeDarkPalette.h"
#include "DarkPalette.h"
#include "views/widgets/ControlEdgeStyle.h"
#include "views/widgets/RoundedPanel.h"
#include "views/widgets/Style.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// One colour as seen on another, with the lowest contrast ratio accepted between them; the text
// names the pair in a failure message.
struct Pairing {
    const char *what;
    QColor foreground;
    QColor background;
    double least;
};

// Works out every pair from the palette passed in, so the same list serves each palette.
// Translucent colours are first composited over what lies beneath them, since a ratio means
// something only between the colours finally seen.
QList<Pairing> pairings(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor base = palette.color(QPalette::Base);
    const QColor card = Style::controlBackground(palette);
    const QColor white(Qt::white);
    const QColor highlightedText = palette.color(QPalette::HighlightedText);
    // The selection colour is laid over the window, not over the card colour, so this is the
    // background that text on a highlighted card is measured against.
    const QColor highlightedCard =
        Style::composited(Style::withAlpha(Style::accent(palette), Style::Alpha::selection), window);
    // Badge tints lie on a card, so they are composited over the card colour.
    const QColor positiveTint =
        Style::composited(Style::withAlpha(Style::positive(palette), Style::Alpha::tint), card);
    const QColor warningTint = Style::composited(Style::withAlpha(Style::warning(palette), Style::Alpha::tint), card);
    // Two ways of reaching a ratio appear here. On a tint the background is given and readableOn
    // supplies the text colour; under white or highlighted text the text is given and fillUnder
    // supplies the background.
    return {
        {"placeholder text in a field", Style::composited(palette.color(QPalette::PlaceholderText), base), base, 4.5},
        {"a positive mark on the window", Style::positive(palette), window, 4.5},
        {"a positive badge on its tint", Style::readableOn(Style::positive(palette), positiveTint), positiveTint, 4.5},
        {"a warning badge on its tint", Style::readableOn(Style::warning(palette), warningTint), warningTint, 4.5},
        {"the accent on a highlighted card", Style::readableOn(Style::accent(palette), highlightedCard), highlightedCard, 4.5},
        {"secondary text on a highlighted card", Style::readableOn(Style::secondaryText(palette), highlightedCard),
         highlightedCard, 4.5},
        {"text on the window", palette.color(QPalette::WindowText), window, 4.5},
        {"text in a field", palette.color(QPalette::Text), base, 4.5},
        {"secondary text on the window", Style::secondaryText(palette), window, 4.5},
        {"secondary text on a card", Style::secondaryText(palette), card, 4.5},
        {"a warning on the window", Style::warning(palette), window, 4.5},
        {"a warning on a card", Style::warning(palette), card, 4.5},
        {"the \"Latest\" badge", white, Style::fillUnder(white, Style::accent(palette)), 4.5},
        {"the \"Included Sample\" badge", white, Style::fillUnder(white, Style::warning(palette)), 4.5},
        {"a selected segment", highlightedText, Style::fillUnder(highlightedText, palette.color(QPalette::Highlight)), 4.5},
        {"a check box's edge on the window", Style::secondaryText(palette), window, 3.0},
        {"a check box's edge around its box", Style::secondaryText(palette), base, 3.0},
        {"a control's edge on the window", Style::controlEdge(palette), window, 3.0},
        {"a control's edge around a field", Style::controlEdge(palette), base, 3.0},
        {"a control's edge around a button", Style::controlEdge(palette), palette.color(QPalette::Button), 3.0},
        {"a control's edge on a card", Style::controlEdge(palette), card, 3.0},
        {"a floating bar's outline on the window", RoundedPanel::outlineColour(RoundedPanel::Outline::control, palette),
         window, 3.0},
        {"a damaged card's warning border on the window",
         Style::composited(RoundedPanel::outlineColour(RoundedPanel::Outline::warning, palette), window), window, 3.0},
        {"a damaged card's warning border around the card",
         Style::composited(RoundedPanel::outlineColour(RoundedPanel::Outline::warning, palette), window), card, 3.0},
        {"the focus ring on the window", Style::focusRing(palette), window, 3.0},
        {"the focus ring in a field or list", Style::focusRing(palette), base, 3.0},
        {"the focus ring on a card", Style::focusRing(palette), card, 3.0},
        {"the focus ring on a selected turn",
         Style::focusRing(palette), Style::composited(Style::withAlpha(Style::accent(palette), Style::Alpha::faint), base), 3.0},
        {"the focus ring on a tinted panel", Style::focusRing(palette), Style::composited(Style::accentTint(palette), window),
         3.0},
    };
}

// In the palettes users have: Fusion's light one, the one a KDE user with Breeze Dark gets (which leaves the
// placeholder colour unset), and a dark one; each as the application keeps it.
TEST(PaletteContrast, TextAndControlEdgesReadInTheLightAndTheDarkPalette)
{
    // The factory hands ownership to the caller. This style is never installed; it only supplies
    // Fusion's standard palette.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // the tests that run afterwards.
    const QPalette saved = QApplication::palette();
    QApplication::setPalette(fusion->standardPalette());
    const struct {
        const char *name;
        QPalette palette;
    } palettes[] = {{"light", fusion->standardPalette()}, {"Breeze Dark", breezeDarkPalette()}, {"dark", darkPalette()}};
    for (const auto &[name, given] : palettes) {
        QApplication::setPalette(given);
        Style::keepPlaceholderTextReadable();
        // Read back from the application instead of using the given palette, because the call
        // above takes no palette and its adjustment can only be seen there.
        const QPalette palette = QApplication::palette();
        for (const Pairing &pairing : pairings(palette)) {
            EXPECT_GE(Style::contrastRatio(pairing.foreground, pairing.background), pairing.least)
                << name << ": " << pairing.what << " (" << pairing.foreground.name().toStdString() << " on "
                << pairing.background.name().toStdString() << ')';
        }
    }
    QApplication::setPalette(saved);
}

// The strongest of the few pixels just inside the box's left, right, top and bottom edge at their middles,
// against the pixel two beyond it: the weakest side counts.
double weakestEdge(const QImage &picture, const QRect &box)
{
    const QPoint centre = box.center();
    // The last column and row of a QRect are right() and bottom(), so all four points lie inside
    // the box. The order must match that of the inward steps below, as both are read with the same
    // index.
    const QPoint starts[] = {{box.left(), centre.y()}, {box.right(), centre.y()}, {centre.x(), box.top()},
                             {centre.x(), box.bottom()}};
    const QPoint inwards[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    // 21 is the highest ratio there is, black on white, so the first side measured replaces it.
    double weakest = 21.0;
    for (int side = 0; side < 4; ++side) {
        // For a left edge at x = 12 the surroundings are read at x = 10 and the edge at 12 to 15.
        // The pixel at 11 is passed over, and the box needs at least two pixels of picture around
        // it.
        const QPoint outside = starts[side] - inwards[side] * 2;
        const QColor around = picture.pixelColor(outside);
        double strongest = 1.0;
        // An edge may be drawn a little inside the control's geometry, so four pixels are tried
        // and the best one stands for the side.
        for (int step = 0; step <= 3; ++step)
            strongest = std::max(strongest, Style::contrastRatio(picture.pixelColor(starts[side] + inwards[side] * step), around));
        // Sides of 4.2, 4.2, 2.5 and 4.2 give 2.5: one faint side is enough to fail the control.
        weakest = std::min(weakest, strongest);
    }
    return weakest;
}

// Drawn by the application's style, an unfocused field, a button, a menu button and a choice box each show an
// edge at 3:1, in each palette users have.
TEST(PaletteContrast, FieldsAndButtonsAreDrawnWithEdgesThatReadAt3To1)
{
    // The application takes ownership of this style, so the palette comes from a second instance
    // that the test owns.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    ControlEdgeStyle::useForApplication();
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette saved = QApplication::palette();
    const struct {
        const char *name;
        QPalette palette;
    } palettes[] = {{"light", fusion->standardPalette()}, {"Breeze Dark", breezeDarkPalette()}, {"dark", darkPalette()}};
    for (const auto &[name, palette] : palettes) {
        QApplication::setPalette(palette);
        // Made after the palette is set and anew for each one, so the controls are drawn in that
        // palette. The window owns the layout and the controls and deletes them at the end of the
        // round.
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        // Margins and spacing keep plain window background around each control, so the pixel read
        // two beyond an edge never belongs to a neighbour.
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        auto *field = new QLineEdit(QStringLiteral("Budget"), &window);
        auto *button = new QPushButton(QStringLiteral("Reassign"), &window);
        auto *menuButton = new QToolButton(&window);
        menuButton->setText(QStringLiteral("Choose Existing"));
        auto *choice = new QComboBox(&window);
        choice->addItem(QStringLiteral("English"));
        for (QWidget *control : {static_cast<QWidget *>(field), static_cast<QWidget *>(button),
                                 static_cast<QWidget *>(menuButton), static_cast<QWidget *>(choice)}) {
            // A focused control is drawn with a different edge, and a window gives focus to one of
            // its controls when it becomes active. This has to be set before the window is shown.
            control->setFocusPolicy(Qt::NoFocus);
            row->addWidget(control);
        }
        // Showing the window applies the layout, so the geometry read below is where each control
        // is drawn.
        window.show();
        const QImage picture = window.grab().toImage();
        for (QWidget *control : {static_cast<QWidget *>(field), static_cast<QWidget *>(button),
                                 static_cast<QWidget *>(menuButton), static_cast<QWidget *>(choice)}) {
            // The geometry is used directly as pixel positions in the picture, which holds at a
            // device pixel ratio of 1.
            EXPECT_GE(weakestEdge(picture, control->geometry()), 3.0)
                << name << ": " << control->metaObject()->className();
        }
    }
    QApplication::setPalette(saved);
}

// Drawn by the application's style, the arrow of a button that opens a menu reads at 3:1 against every pixel
// around it, in each palette users have: the style tucked it into the button's corner, against the grey of its
// edge. The arrow is where the button drawn with its menu differs from the same button drawn without.
TEST(PaletteContrast, AMenuButtonsArrowReadsAt3To1AgainstAllAroundIt)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    ControlEdgeStyle::useForApplication();
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette saved = QApplication::palette();
    const struct {
        const char *name;
        QPalette palette;
    } palettes[] = {{"light", fusion->standardPalette()}, {"Breeze Dark", breezeDarkPalette()}, {"dark", darkPalette()}};
    for (const auto &[name, palette] : palettes) {
        QApplication::setPalette(palette);
        QToolButton button;
        button.setText(QStringLiteral("Choose Existing"));
        button.setFocusPolicy(Qt::NoFocus);
        // With this mode the whole button opens the menu, and the arrow is drawn on the button
        // itself, not in a separate part beside it.
        button.setPopupMode(QToolButton::InstantPopup);
        QMenu menu;
        button.setMenu(&menu);
        button.show();
        const QImage withArrow = button.grab().toImage();
        // Taking the menu away is the only change between the two pictures, so any pixel that
        // differs belongs to the arrow.
        button.setMenu(nullptr);
        const QImage withoutArrow = button.grab().toImage();
        // The pictures are compared pixel by pixel at the same positions, which makes sense only
        // if the button kept its size.
        ASSERT_EQ(withArrow.size(), withoutArrow.size()) << name;

        QRect arrow;
        QColor arrowColour;
        double strongest = 1.0;
        for (int y = 0; y < withArrow.height(); ++y) {
            for (int x = 0; x < withArrow.width(); ++x) {
                if (withArrow.pixel(x, y) == withoutArrow.pixel(x, y))
                    continue;
                // The rectangle starts empty and grows to the bounding box of all the pixels that
                // differ.
                arrow |= QRect(x, y, 1, 1);
                const double ratio = Style::contrastRatio(withArrow.pixelColor(x, y), withoutArrow.pixelColor(x, y));
                // Smoothed pixels at the arrow's rim are mixed with the background, so the pixel
                // that stands out most is taken as the arrow's true colour.
                if (ratio > strongest) {
                    strongest = ratio;
                    arrowColour = withArrow.pixelColor(x, y);
                }
            }
        }
        // Without a differing pixel there would be neither a place nor a colour to measure.
        ASSERT_FALSE(arrow.isEmpty()) << name << ": no arrow was drawn";
        double weakest = 21.0;
        QColor weakestAround;
        // A band two pixels wide around the arrow, cut off at the picture's edge. An arrow over x
        // 60 to 66 and y 10 to 13 is searched from 58 to 68 and from 8 to 15.
        const QRect around = arrow.adjusted(-2, -2, 2, 2) & withArrow.rect();
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                const double ratio = Style::contrastRatio(arrowColour, withArrow.pixelColor(x, y));
                // Pixels within the bounding box are left out, since the arrow measured against
                // itself would give 1.
                if (!arrow.contains(x, y) && ratio < weakest) {
                    weakest = ratio;
                    weakestAround = withArrow.pixelColor(x, y);
                }
            }
        }
        EXPECT_GE(weakest, 3.0) << name << ": the arrow " << arrowColour.name().toStdString() << " beside "
                                << weakestAround.name().toStdString();
    }
    QApplication::setPalette(saved);
}

// Checks the function the other tests measure with, at both ends of its scale and at one value
// between. The orange has a relative luminance of about 0.479, so white on it gives 1.05 / 0.529,
// or about 1.98, within the 0.05 allowed.
TEST(PaletteContrast, TheRatioIsTheGuidelinesOwn)
{
    EXPECT_NEAR(Style::contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(Style::contrastRatio(Qt::white, Qt::white), 1.0, 0.001);
    // White on the dark palette's orange, as the badge was drawn.
    EXPECT_NEAR(Style::contrastRatio(Qt::white, QColor(0xff, 0xa3, 0x48)), 2.0, 0.05);
}

} // namespace
