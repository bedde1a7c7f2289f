#pragma once

#include <QString>

#include <algorithm>
#include <functional>

// The order a file browser shows: letter case ignored, runs of digits by numeric value ("Track 2" before
// "Track 10"), locale-aware letters.
int naturalCompare(const QString &left, const QString &right);

inline bool naturalLess(const QString &left, const QString &right)
{
    return naturalCompare(left, right) < 0;
}

// Stable, so entries whose keys compare equal keep the order they had.
template <typename Range, typename Projection = std::identity>
void naturalSort(Range &range, Projection projection = {})
{
    std::ranges::stable_sort(range, [&](const auto &left, const auto &right) {
        return naturalLess(std::invoke(projection, left), std::invoke(projection, right));
    });
}
