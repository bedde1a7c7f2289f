/*
 * Rounds the seconds to one whole total, then splits that total into the units to show.
 */
#include "models/DurationFormat.h"

#include <cmath>

QString formatDuration(double seconds)
{
    // 2^63 itself is not a valid 64-bit count, hence the strict bound.
    constexpr double firstUncountable = 9223372036854775808.0;
    // Rounding comes before the choice of units, so 59.6 becomes 60 and reads "1m 0s", not "60s".
    const double rounded = std::round(seconds);
    const qint64 total = std::isfinite(rounded) && rounded > 0 && rounded < firstUncountable ? static_cast<qint64>(rounded) : 0;
    const qint64 hours = total / 3600;
    const qint64 minutes = total % 3600 / 60;
    if (total >= 3600)
        return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
    if (total >= 60)
        return QStringLiteral("%1m %2s").arg(minutes).arg(total % 60);
    return QStringLiteral("%1s").arg(total);
}
