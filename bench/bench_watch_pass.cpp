// One pass of the watch loop over a watched folder of 500 meetings in which nothing changed, through the
// workspace view model (the scan of the folder, its write-back and the reload of the recording list), against
// the inbox watcher's own scan of the same folder. Each run scans and then passes, so that a busy machine slows
// both alike. Meanwhile a 10 ms timer on the main thread measures how long the main thread was kept from its
// events at most: the window stays responsive while the loop polls.

#include "WatchedLibrary.h"

#include <optional>

namespace {

QString g_library;
ViewModelRuns g_runs;

void passAgainstScan(benchmark::State &state)
{
    WatchedLibrary watched;
    if (const std::optional<std::string> failure = watchLibrary(watched, g_library)) {
        state.SkipWithError(failure->c_str());
        return;
    }
    // Each side answers none once it has failed the state.
    const auto orSkip = [&state](auto measured) -> std::optional<typename decltype(measured)::value_type> {
        if (!measured) {
            state.SkipWithError(measured.error().c_str());
            return std::nullopt;
        }
        return *measured;
    };
    runAlternately(state, g_runs, [&] { return orSkip(watcherScanMilliseconds(watched)); },
                   [&] { return orSkip(watchPassMilliseconds(watched)); });
}

} // namespace

int main(int argc, char *argv[])
{
    return runViewModelBenchmark(argc, argv,
                                 {"watch_pass", "watcher's scan", "pass through the view model", "pass", 10},
                                 "watch_pass_against_scan_500_meetings", passAgainstScan, g_library, g_runs);
}
