#pragma once

#include <QString>

// For as long as it lives, the calling thread's file accesses are checked as an ordinary user's: root passes over
// permission bits, and a test that closes a folder must meet what a user meets. When the test runs as root the
// tree it works in is made that user's first, so that the tree's own permission bits are the ones that count.
// Only the calling thread is affected: the file-system user is per thread on Linux.
class UnprivilegedFileAccess {
public:
    explicit UnprivilegedFileAccess(const QString &tree);
    ~UnprivilegedFileAccess();
    UnprivilegedFileAccess(const UnprivilegedFileAccess &) = delete;
    UnprivilegedFileAccess &operator=(const UnprivilegedFileAccess &) = delete;

private:
    bool m_dropped = false;
};
