/*
 * Checks speaker colours at two levels: the function that maps a slot number and a colour scheme
 * to a colour, and the marker widget that chooses the scheme from the window colour of its own
 * palette.
 */
#include "views/transcript/SpeakerColorMarker.h"
#include "views/transcript/SpeakerMarkerPalette.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

using SpeakerMarkerPalette::ColorScheme;

void expectComponents(const QColor &colour, double red, double green, double blue)
{
    // The tolerance absorbs the rounding of QColor's integer components. It is still tight: 0.14
    // held in 8 bits reads back as 36/255, about 0.1412, and would fail.
    EXPECT_NEAR(colour.redF(), red, 1e-3);
    EXPECT_NEAR(colour.greenF(), green, 1e-3);
    EXPECT_NEAR(colour.blueF(), blue, 1e-3);
    EXPECT_EQ(colour.alphaF(), 1.0);
}

TEST(SpeakerMarkerPalette, EverySlotReadsAsOneOfEightColoursOfTheAppearance)
{
    expectComponents(SpeakerMarkerPalette::color(0, ColorScheme::light), 0.14, 0.40, 0.66);
    expectComponents(SpeakerMarkerPalette::color(3, ColorScheme::dark), 0.95, 0.55, 0.75);
    expectComponents(SpeakerMarkerPalette::color(7, ColorScheme::light), 0.70, 0.23, 0.20);
    // Slots wrap at eight to a non-negative index: -9 gives 7, where C++'s own % gives -1. The
    // smallest qint64 is a multiple of eight, hence 0, and cannot be negated without overflow.
    const struct {
        qint64 slot;
        qint64 same;
    } wrapped[] = {{8, 0}, {13, 5}, {-1, 7}, {-8, 0}, {-9, 7}, {std::numeric_limits<qint64>::min(), 0}};
    for (const auto &[slot, same] : wrapped) {
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark})
            EXPECT_EQ(SpeakerMarkerPalette::color(slot, scheme), SpeakerMarkerPalette::color(same, scheme)) << slot;
    }
}

TEST(SpeakerColorMarker, FollowsTheAppearanceOfItsPalette)
{
    SpeakerColorMarker marker(3);
    EXPECT_EQ(marker.size(), QSize(9, 9));
    QPalette light = QApplication::palette();
    light.setColor(QPalette::Window, QColor(245, 245, 245));
    marker.setPalette(light);
    EXPECT_EQ(marker.color(), SpeakerMarkerPalette::color(3, ColorScheme::light));

    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    marker.setPalette(dark);
    EXPECT_EQ(marker.color(), SpeakerMarkerPalette::color(3, ColorScheme::dark));
}

} // namespace
