#pragma once

#include <sys/resource.h>

// For as long as it lives, makes every write of this process past `bytes` into a file fail as a full disk makes
// it fail: a short write, then an error (EFBIG) at that offset, whatever the buffering above it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_previous{};
};
