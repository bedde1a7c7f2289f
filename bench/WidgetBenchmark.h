#pragma once

// What the benchmarks of the window's widgets share: the process set up as the application's, drawn off screen
// without a display, and the event loop run for a while, as the window runs it between a person's actions.

#include "HeapRetention.h"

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
