/*
 * Turns media times held as doubles into display text and whole milliseconds. The range is checked
 * before each cast, because casting a double that does not fit a 64-bit integer is undefined
 * behaviour.
 */
#include "models/PlaybackTime.h"

#include <cmath>

namespace {
// 2^63 itself is not a valid 64-bit count, hence the strict bounds.
constexpr double firstUncountable = 9223372036854775808.0;
} // namespace

QString formatPlaybackTime(double seconds)
{
    const double floored = std::floor(seconds);
    const qint64 whole = std::isfinite(floored) && floored > 0 && floored < firstUncountable ? static_cast<qint64>(floored) : 0;
    const qint64 hours = whole / 3600;
    const qint64 minutes = whole % 3600 / 60;
    const qint64 rest = whole % 60;
    // For 3725.9 the floor is 3725, which splits into 1, 2 and 5 and reads "1:02:05".
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

double playableSeconds(double seconds)
{
    // The bound is tested on the milliseconds, the number playableMilliseconds casts.
    return std::isfinite(seconds) && seconds >= 0 && seconds * 1000.0 < firstUncountable ? seconds : 0;
}

qint64 playableMilliseconds(double seconds)
{
    return static_cast<qint64>(playableSeconds(seconds) * 1000.0);
}
