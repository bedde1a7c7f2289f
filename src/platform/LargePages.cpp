#include "platform/LargePages.h"

#include "platform/HeapRetention.h"

#include <sys/mman.h>
#include <unistd.h>

void faultInOnLargePages(void *memory, qsizetype bytes)
{
    if (bytes <= 0)
        return;
    const auto pageSize = static_cast<quintptr>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<quintptr>(memory);
    const quintptr pagesStart = (start + pageSize - 1) & ~(pageSize - 1);
    const quintptr pagesEnd = (start + static_cast<quintptr>(bytes)) & ~(pageSize - 1);
    if (pagesEnd > pagesStart) {
        void *const pages = reinterpret_cast<void *>(pagesStart);
        const size_t length = pagesEnd - pagesStart;
        // Only a block the heap maps on its own: marking a stretch of the heap's memory would split it into
        // pieces for the system to keep apart. Refused where large pages are off: the memory is faulted in all the
        // same.
        if (bytes > largestHeapBlock)
            (void)madvise(pages, length, MADV_HUGEPAGE);
        if (madvise(pages, length, MADV_POPULATE_WRITE) == 0 && pagesStart == start && pagesEnd == start + bytes)
            return;
    }
    // A system without populating, or the pieces of a page at either end: each page written as it is.
    volatile auto *const contents = static_cast<unsigned char *>(memory);
    for (qsizetype offset = 0; offset < bytes; offset += qsizetype(pageSize))
        contents[offset] = contents[offset];
    contents[bytes - 1] = contents[bytes - 1];
}
