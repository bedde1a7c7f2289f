#pragma once

#include <QColor>
#include <QtGlobal>

// The colours that tell speakers apart in the transcript editor: eight for a light appearance and eight for
// a dark one, indexed by the speaker's palette slot.
namespace SpeakerMarkerPalette {

enum class ColorScheme { light, dark };

// Any slot reads as one of the eight: the slot modulo 8, counted upwards for negative slots (-1 is 7).
QColor color(qint64 slot, ColorScheme colorScheme);

} // namespace SpeakerMarkerPalette
