/*
 * Pins how a position in seconds becomes clock text and usable seconds or milliseconds. Input that
 * is negative, not finite or too large gives 0 instead of an error.
 */
#include "models/PlaybackTime.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

TEST(PlaybackTime, FloorsToWholeSecondsAndShowsHoursFromOneHour)
{
    // Fractions are dropped, not rounded, so 59.999 stays 0:59. The row 36000 * 10 + 61 is 360061
    // seconds, which is 100 hours, 1 minute and 1 second, so hours may grow past two digits.
    const std::pair<double, const char *> cases[] = {
        {0, "0:00"},
        {75.9, "1:15"},
        {59.999, "0:59"},
        {3599.9, "59:59"},
        {3600, "1:00:00"},
        {3725, "1:02:05"},
        {36000 * 10 + 61, "100:01:01"},
        {-4, "0:00"},
        {-0.5, "0:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},
        {-std::numeric_limits<double>::infinity(), "0:00"},
        {1e300, "0:00"},
    };
    for (const auto &[seconds, expected] : cases)
        EXPECT_EQ(formatPlaybackTime(seconds), QString::fromLatin1(expected)) << seconds;
}

TEST(PlaybackTime, PlayableTimesAreFiniteNonNegativeAndCountableInMilliseconds)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // A 64-bit count of milliseconds reaches a little beyond 9.22e15 seconds.
    const std::tuple<double, double, qint64> cases[] = {
        {0, 0, 0},
        {12.3456, 12.3456, 12345},
        {9e15, 9e15, 9000000000000000000},
        {9.3e15, 0, 0},
        {1e300, 0, 0},
        {-0.001, 0, 0},
        {nan, 0, 0},
        {infinity, 0, 0},
        {-infinity, 0, 0},
    };
    // Both results share one limit: 9.3e15 seconds would need 9.3e18 milliseconds, too many for
    // qint64, so the seconds drop to 0 as well.
    for (const auto &[seconds, playable, milliseconds] : cases) {
        EXPECT_EQ(playableSeconds(seconds), playable) << seconds;
        EXPECT_EQ(playableMilliseconds(seconds), milliseconds) << seconds;
    }
}
