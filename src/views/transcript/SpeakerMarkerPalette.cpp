/*
 * Maps a speaker's slot to a fixed colour by wrapping the slot into the range 0 to 7 and reading
 * the table for the appearance asked for.
 */
#include "views/transcript/SpeakerMarkerPalette.h"

#include <array>

namespace {

struct Components {
    double red;
    double green;
    double blue;
};

// Both tables keep as many entries as color() wraps to: with fewer, at() would throw for the
// highest slots.
constexpr std::array<Components, 8> light{{
    {0.14, 0.40, 0.66},
    {0.66, 0.27, 0.00},
    {0.09, 0.44, 0.27},
    {0.64, 0.23, 0.46},
    {0.00, 0.43, 0.47},
    {0.39, 0.29, 0.69},
    {0.52, 0.31, 0.11},
    {0.70, 0.23, 0.20},
}};

constexpr std::array<Components, 8> dark{{
    {0.44, 0.72, 1.00},
    {1.00, 0.67, 0.40},
    {0.40, 0.84, 0.61},
    {0.95, 0.55, 0.75},
    {0.35, 0.84, 0.87},
    {0.72, 0.64, 1.00},
    {0.85, 0.68, 0.45},
    {1.00, 0.58, 0.54},
}};

} // namespace

namespace SpeakerMarkerPalette {

QColor color(qint64 slot, ColorScheme colorScheme)
{
    qint64 index = slot % 8;
    // A remainder takes the sign of the slot: -9 % 8 is -1, which becomes 7, while 10 % 8 is
    // already 2.
    if (index < 0)
        index += 8;
    const Components &entry = (colorScheme == ColorScheme::dark ? dark : light).at(static_cast<size_t>(index));
    return QColor::fromRgbF(static_cast<float>(entry.red), static_cast<float>(entry.green),
                            static_cast<float>(entry.blue));
}

} // namespace SpeakerMarkerPalette
