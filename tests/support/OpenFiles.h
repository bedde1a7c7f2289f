#pragma once

#include <QString>

// Waits until this process holds a file open in the folder with at least `bytes` in it, named or not: work
// under way that has written that much. Whether it did within the time given.
bool waitForFileBeingWritten(const QString &folder, qint64 bytes, int timeoutMilliseconds = 10000);
