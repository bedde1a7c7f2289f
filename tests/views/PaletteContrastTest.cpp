// The window's text and control colours, worked out from the palette roles they come from, read at the
// contrast accessibility guidelines ask for (4.5:1 for text, 3:1 for a control's edge) in the light palette and
// in a dark one.

#include "DarkPalette.h"
#include "views/widgets/Style.h"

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
    return {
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
    };
}

TEST(PaletteContrast, TextAndControlEdgesReadInTheLightAndTheDarkPalette)
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const struct {
        const char *name;
        QPalette palette;
    } palettes[] = {{"light", fusion->standardPalette()}, {"dark", darkPalette()}};
    for (const auto &[name, palette] : palettes) {
        for (const Pairing &pairing : pairings(palette)) {
            EXPECT_GE(Style::contrastRatio(pairing.foreground, pairing.background), pairing.least)
                << name << ": " << pairing.what << " (" << pairing.foreground.name().toStdString() << " on "
                << pairing.background.name().toStdString() << ')';
        }
    }
}

TEST(PaletteContrast, TheRatioIsTheGuidelinesOwn)
{
    EXPECT_NEAR(Style::contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(Style::contrastRatio(Qt::white, Qt::white), 1.0, 0.001);
    // White on the dark palette's orange, as the badge was drawn.
    EXPECT_NEAR(Style::contrastRatio(Qt::white, QColor(0xff, 0xa3, 0x48)), 2.0, 0.05);
}

} // namespace
