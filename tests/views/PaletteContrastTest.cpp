// The window's text and control colours, worked out from the palette roles they come from, read at the
// contrast accessibility guidelines ask for (4.5:1 for text, 3:1 for a control's edge) in the light palette and
// in a dark one.

#include "BreezeDarkPalette.h"
#include "DarkPalette.h"
#include "views/widgets/Style.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Pairing {
    const char *what;
    QColor foreground;
    QColor background;
    double least;
};

QList<Pairing> pairings(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor base = palette.color(QPalette::Base);
    const QColor card = Style::controlBackground(palette);
    const QColor white(Qt::white);
    const QColor highlightedText = palette.color(QPalette::HighlightedText);
    const QColor highlightedCard =
        Style::composited(Style::withAlpha(Style::accent(palette), Style::Alpha::selection), window);
    const QColor positiveTint =
        Style::composited(Style::withAlpha(Style::positive(palette), Style::Alpha::tint), card);
    const QColor warningTint = Style::composited(Style::withAlpha(Style::warning(palette), Style::Alpha::tint), card);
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
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette saved = QApplication::palette();
    QApplication::setPalette(fusion->standardPalette());
    const struct {
        const char *name;
        QPalette palette;
    } palettes[] = {{"light", fusion->standardPalette()}, {"Breeze Dark", breezeDarkPalette()}, {"dark", darkPalette()}};
    for (const auto &[name, given] : palettes) {
        QApplication::setPalette(given);
        Style::keepPlaceholderTextReadable();
        const QPalette palette = QApplication::palette();
        for (const Pairing &pairing : pairings(palette)) {
            EXPECT_GE(Style::contrastRatio(pairing.foreground, pairing.background), pairing.least)
                << name << ": " << pairing.what << " (" << pairing.foreground.name().toStdString() << " on "
                << pairing.background.name().toStdString() << ')';
        }
    }
    QApplication::setPalette(saved);
}

TEST(PaletteContrast, TheRatioIsTheGuidelinesOwn)
{
    EXPECT_NEAR(Style::contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(Style::contrastRatio(Qt::white, Qt::white), 1.0, 0.001);
    // White on the dark palette's orange, as the badge was drawn.
    EXPECT_NEAR(Style::contrastRatio(Qt::white, QColor(0xff, 0xa3, 0x48)), 2.0, 0.05);
}

} // namespace
