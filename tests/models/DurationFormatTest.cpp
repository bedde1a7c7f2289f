/*
 * Holds formatDuration to a table of seconds and their exact texts, from negative values past the
 * one-hour change of form to values that are not finite or fit no integer.
 */
#include "models/DurationFormat.h"

#include <gtest/gtest.h>

#include <limits>

TEST(DurationFormat, RoundsHalvesAwayFromZeroAndDropsSecondsFromOneHour)
{
    // Rounding comes before the form is chosen: 3599.5 becomes 3600 and reads "1h 0m", not "59m
    // 60s".
    const std::pair<double, const char *> cases[] = {
        {0, "0s"},
        {-12, "0s"},
        {-0.4, "0s"},
        {59.4, "59s"},
        {59.5, "1m 0s"},
        {60, "1m 0s"},
        {125, "2m 5s"},
        {3599.4, "59m 59s"},
        {3599.5, "1h 0m"},
        {3600, "1h 0m"},
        {3659, "1h 0m"},
        {3661, "1h 1m"},
        {3725, "1h 2m"},
        {86399, "23h 59m"},
        {90000, "25h 0m"},
        {360000, "100h 0m"},
        {std::numeric_limits<double>::quiet_NaN(), "0s"},
        {std::numeric_limits<double>::infinity(), "0s"},
        {1e300, "0s"},
    };
    for (const auto &[seconds, expected] : cases)
        EXPECT_EQ(formatDuration(seconds), QString::fromLatin1(expected)) << seconds;
}
