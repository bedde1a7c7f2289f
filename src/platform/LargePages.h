#pragma once

#include <QtGlobal>

// Makes memory ready to be written before it goes to the thread that writes it. The first write of memory handed
// out anew faults it in a small page at a time, and for memory the size of a long meeting that costs several times
// more than the writing itself: the memory is faulted in at once, on large pages where the system grants them on
// request for a block the heap maps on its own. What the memory holds is kept. Runs on any thread.
void faultInOnLargePages(void *memory, qsizetype bytes);
