#pragma once

// Runs the event loop until no more than `held` workers of the background pools still run (those the test
// holds on purpose) and this thread has handled what the others handed back, and what handling that queued
// or started in turn. A test that means "nothing more comes of it" asserts after this rather than after a
// pause, which a slow machine could outlast.
bool waitForBackgroundWork(int held = 0, int timeoutMilliseconds = 10000);
