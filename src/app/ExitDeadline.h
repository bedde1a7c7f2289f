#pragma once

#include <chrono>

// Ending the application waits for its workers and the tools they run (a stopped whisper tool takes a few seconds
// to end), and for the last writes. A worker stuck in a read that the system never answers (a network folder
// gone, a disk that hangs) would hold the process for good, windowless, and every later launch would find it
// running: once the wait passes `grace`, the process ends with `status` without it. Every stored file is
// written whole or not at all, so nothing is left half written. Call once the window's loop has ended.
void endProcessWithin(std::chrono::milliseconds grace, int status);
