#pragma once

#include <QtGlobal>

// Every keystroke in a transcript rewrites the whole document: its text is encoded, indexed and written
// anew, through several buffers of a few hundred kilobytes each. By default the C library gives buffers that
// large back to the system when they are freed and asks for fresh pages on the next keystroke, which costs
// as much again as the work itself. Called once at start, before any thread runs: the process keeps such
// buffers in its heap for reuse (blocks below 16 MB come from the heap; up to 32 MB freed at its top stay).
void retainLargeHeapBlocks();

// The largest block the heap hands out from its own memory; a larger one is a mapping of its own.
inline constexpr qsizetype largestHeapBlock = 16 * 1024 * 1024;
