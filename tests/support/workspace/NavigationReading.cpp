/*
 * Starts the opening and runs events until it is over; a timeout is ignored, so the test's own
 * expectations have to catch it.
 */
#include "NavigationReading.h"

#include "EventLoopWaiting.h"

#include "workspace/WorkspaceNavigationController.h"

void openArchiveHealthItem(WorkspaceNavigationController &navigation, const ArchiveHealthItem &item)
{
    navigation.openArchiveHealthItem(item);
    (void)waitUntil([&navigation] { return !navigation.isOpeningArchiveHealthItem(); });
}
