#include "app/ExitDeadline.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

void endProcessWithin(std::chrono::milliseconds grace, int status)
{
    // Detached: it outlives main() into the static destructors, and ends with the process when they finish first.
    std::thread([grace, status] {
        std::this_thread::sleep_for(grace);
        std::fputs("Quorvane ended without waiting longer for work that did not finish.\n", stderr);
        std::fflush(stderr);
        std::_Exit(status);
    }).detach();
}
