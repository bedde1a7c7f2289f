#include "PlaybackTime.h"

#include <gtest/gtest.h>

#include <limits>

TEST(PlaybackTime, FloorsToWholeSecondsAndShowsHoursFromOneHour)
{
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
