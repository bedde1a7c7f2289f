#pragma once

#include <functional>

// Runs the event loop until the condition holds, for at most the time given; whether it came to hold. Work
// that the view model runs on worker threads comes back through the event loop, so tests wait here.
bool waitUntil(const std::function<bool()> &condition, int timeoutMilliseconds = 10000);

// Runs the event loop until everything queued for this thread before the call has been handled: a marker
// queued behind it has run. Whether it did within the time given.
bool waitForQueuedEvents(int timeoutMilliseconds = 10000);
