#pragma once

// Timings taken one at a time, such as one per keystroke, and the figures the benchmarks state of them.

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

struct Samples {
    std::vector<double> milliseconds;

    double mean() const
    {
        return std::accumulate(milliseconds.begin(), milliseconds.end(), 0.0) / static_cast<double>(milliseconds.size());
    }
    // The sample that `share` of the samples (0 to 1) do not exceed.
    double percentile(double share) const
    {
        std::vector<double> sorted = milliseconds;
        std::ranges::sort(sorted);
        return sorted.at(static_cast<size_t>(share * static_cast<double>(sorted.size() - 1)));
    }
    double percentile95() const { return percentile(0.95); }
    double maximum() const { return *std::ranges::max_element(milliseconds); }
};

inline double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
