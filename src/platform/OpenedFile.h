#pragma once

#include "models/Error.h"

#include <QDateTime>
#include <QString>

// A regular file kept open to read parts of it later, from any thread. Every write of ours replaces a file
// whole (a new file is moved over the old one), so what the file held when it was opened stays readable for
// as long as it is kept open, whatever has replaced it since; only a change made in place by someone else
// shows, and a part it cut off no longer reads.
class OpenedFile {
public:
    // The file system's error when the file cannot be opened or examined, or is no regular file.
    static Result<OpenedFile> open(const QString &path);

    OpenedFile(OpenedFile &&other) noexcept;
    OpenedFile &operator=(OpenedFile &&) = delete;
    ~OpenedFile();

    // Its size and content modification date when it was opened.
    qint64 size() const { return m_size; }
    const QDateTime &modifiedAt() const { return m_modifiedAt; }

    // Reads the `length` bytes at `offset` into `into`; false when they cannot all be read.
    bool read(qint64 offset, char *into, qint64 length) const;

private:
    OpenedFile(int descriptor, qint64 size, QDateTime modifiedAt);

    int m_descriptor = -1;
    qint64 m_size = 0;
    QDateTime m_modifiedAt;
};
