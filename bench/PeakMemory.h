#pragma once

// The process's resident memory as /proc/self/status reports it, for benchmarks that state a memory goal: reset
// the peak, note the resident size, do the work, and the peak less that size is what the work took at most.

#include <QByteArray>
#include <QFile>

// A line of /proc/self/status in kilobytes ("VmRSS", "VmHWM"), or -1.
inline long statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Starts a new peak for VmHWM.
inline bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}
