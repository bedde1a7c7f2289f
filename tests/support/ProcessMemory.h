#pragma once

// This process's memory and writes as the kernel counts them, for benchmarks and tests that state what a call
// costs beyond its data.

#include <QByteArray>
#include <QFile>
#include <QString>

// The text after "field:" on its line of a /proc file of this process, trimmed; empty when there is none.
inline QByteArray procFieldText(const QString &path, const char *field)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
    return {};
}

// A line of /proc/self/status in kilobytes ("VmRSS", "VmHWM"), or -1.
inline long statusKilobytes(const char *field)
{
    bool valid = false;
    const long kilobytes = procFieldText(QStringLiteral("/proc/self/status"), field).split(' ').value(0).toLong(&valid);
    return valid ? kilobytes : -1;
}

// A line of /proc/self/io in bytes ("wchar": what the process handed to write calls, whether or not it has
// reached the disk yet), or -1.
inline qint64 ioBytes(const char *field)
{
    bool valid = false;
    const qint64 bytes = procFieldText(QStringLiteral("/proc/self/io"), field).toLongLong(&valid);
    return valid ? bytes : -1;
}

// Starts a new peak for VmHWM.
inline bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}
