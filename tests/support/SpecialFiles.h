#pragma once

#include "HeldPipe.h"

#include <QList>
#include <QString>

#include <memory>

// What can stand where a stored file should be and is no file to read, or none to hold in memory.
enum class SpecialFile {
    // Nobody writes to it: an open that waits for a writer is held for two seconds, then meets its end.
    namedPipe,
    // A symbolic link to /dev/zero, which never ends.
    linkToDevice,
    // Larger than the machine's memory (at least 100 GiB), holding nothing but a hole.
    sparseLargerThanMemory,
    folder,
    socket,
    // A symbolic link to nothing.
    danglingLink,
};

// Each kind with its name for a test's trace and the words a refused read names it with (none where it is read,
// or is not there at all).
struct SpecialFileCase {
    SpecialFile kind;
    const char *name;
    QString namedAs;
};
const QList<SpecialFileCase> &specialFileCases();

// One of them at a path, for as long as the object lives.
class SpecialFileAt {
public:
    SpecialFileAt(SpecialFile kind, const QString &path);
    ~SpecialFileAt();
    SpecialFileAt(const SpecialFileAt &) = delete;
    SpecialFileAt &operator=(const SpecialFileAt &) = delete;

    bool isMade() const { return m_isMade; }

private:
    bool m_isMade = false;
    std::unique_ptr<HeldPipe> m_pipe;
    int m_socket = -1;
};
