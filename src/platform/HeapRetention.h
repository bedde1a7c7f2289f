#pragma once

#include <QtGlobal>

// A save runs through several buffers of a few hundred kilobytes each. By default the C library gives buffers
// that large back to the system when they are freed and asks for fresh pages the next time, which costs as much
// again as the work itself. Called once at start, before any thread runs: the process keeps such buffers in its
// heap for reuse (up to 32 MB freed at the top of each thread's heap stay). A block of a megabyte or more, such as
// a long meeting's list of turns, which typing makes anew ahead of its keys, is a mapping of its own and goes back
// to the system the moment it is freed: kept in the heap of each thread that made or freed one, they stayed
// resident several times over.
void retainLargeHeapBlocks();

// The largest block the heap hands out from its own memory; a larger one is a mapping of its own.
inline constexpr qsizetype largestHeapBlock = 1024 * 1024;
