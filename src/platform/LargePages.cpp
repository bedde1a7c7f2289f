#include "platform/LargePages.h"

#include "platform/HeapRetention.h"

#include <algorithm>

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
        // A piece at a time: populating holds the process's memory map, and every other thread that maps, unmaps or
        // first touches memory meanwhile waits, the window's thread with a key among them. A piece is a few large
        // pages, however long the whole.
        constexpr quintptr piece = 4 * 1024 * 1024;
        bool populated = true;
        for (quintptr at = pagesStart; populated && at < pagesEnd;) {
            const quintptr next = std::min(pagesEnd, (at + piece) & ~(piece - 1));
            populated = madvise(reinterpret_cast<void *>(at), next - at, MADV_POPULATE_WRITE) == 0;
            at = next;
        }
        if (populated && pagesStart == start && pagesEnd == start + bytes)
            return;
    }
    // A system without populating, or the pieces of a page at either end: each page written as it is.
    volatile auto *const contents = static_cast<unsigned char *>(memory);
    for (qsizetype offset = 0; offset < bytes; offset += qsizetype(pageSize))
        contents[offset] = contents[offset];
    contents[bytes - 1] = contents[bytes - 1];
}
