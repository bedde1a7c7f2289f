#pragma once

// What the benchmarks of the window's widgets share: the process set up as the application's, drawn off screen
// without a display, and the event loop run for a while, as the window runs it between a person's actions.

#include "EventLoopWaiting.h"
#include "platform/HeapRetention.h"
#include "views/transcript/TranscriptBlockList.h"
#include "views/transcript/TranscriptBlockRow.h"

#include <QCoreApplication>
#include <QElapsedTimer>

// Before the QApplication is made.
inline void prepareWidgetBenchmark()
{
    retainLargeHeapBlocks();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline void runEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Scrolls the editor's list to the turn and runs the event loop until the scroll has brought the turn's row to
// the top; the row, or none when it was never built.
inline TranscriptBlockRow *scrolledToRow(TranscriptBlockList &list, qsizetype index)
{
    list.scrollToRow(index);
    waitUntil([&] { return list.builtRow(index) && list.builtRow(index)->y() == 0; });
    return list.builtRow(index);
}
