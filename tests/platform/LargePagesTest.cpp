#include "platform/LargePages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

namespace {

// How many of the pages of a mapping the process holds in memory.
qsizetype residentPages(void *mapping, size_t length)
{
    const auto pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages((length + pageSize - 1) / pageSize);
    if (mincore(mapping, length, pages.data()) != 0)
        return -1;
    qsizetype resident = 0;
    for (const unsigned char page : pages)
        resident += page & 1;
    return resident;
}

} // namespace

// Memory handed out anew, aligned or not on a page, is in memory once made ready, and what was written into it
// before stays as it was. It is longer than the pieces it is faulted in by, and ends within one.
TEST(LargePages, FaultsTheWholeMemoryInKeepingWhatItHolds)
{
    const auto pageSize = static_cast<qsizetype>(sysconf(_SC_PAGESIZE));
    const qsizetype pages = 13 * 1024 * 1024 / pageSize + 3;
    const size_t length = size_t(pages * pageSize);
    for (const qsizetype offset : {qsizetype(0), qsizetype(100)}) {
        void *const mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(mapping, MAP_FAILED);
        auto *const bytes = static_cast<unsigned char *>(mapping);
        bytes[offset] = 7;
        bytes[length - 1] = 9;
        ASSERT_LT(residentPages(mapping, length), pages / 2) << "offset " << offset;

        faultInOnLargePages(bytes + offset, qsizetype(length) - offset);
        EXPECT_EQ(residentPages(mapping, length), pages) << "offset " << offset;
        EXPECT_EQ(bytes[offset], 7);
        EXPECT_EQ(bytes[length - 1], 9);
        EXPECT_EQ(bytes[length / 2], 0);
        munmap(mapping, length);
    }
}
