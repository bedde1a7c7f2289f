#pragma once

#include "platform/NativePath.h"

#include <QString>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

// Removes a file or a folder with everything in it when it goes out of scope, whatever its entries are named:
// QTemporaryDir removes through Qt, which cannot name an entry that is not UTF-8, and would leave it behind.
class NativeTreeRemoval {
public:
    explicit NativeTreeRemoval(QString path)
        : m_path(std::move(path))
    {
    }
    ~NativeTreeRemoval()
    {
        std::error_code ignored;
        std::filesystem::remove_all(std::string(nativePath(m_path).constData()), ignored);
    }
    NativeTreeRemoval(const NativeTreeRemoval &) = delete;
    NativeTreeRemoval &operator=(const NativeTreeRemoval &) = delete;

private:
    QString m_path;
};
