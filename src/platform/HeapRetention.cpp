#include "platform/HeapRetention.h"

#include <malloc.h>

void retainLargeHeapBlocks()
{
    constexpr int retainedTop = 32 * 1024 * 1024;
    // A setting the library refuses leaves its default, which only costs time.
    (void)mallopt(M_MMAP_THRESHOLD, int(largestHeapBlock));
    (void)mallopt(M_TRIM_THRESHOLD, retainedTop);
}
