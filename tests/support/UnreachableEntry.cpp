/*
 * Nests folders of one name with a file at the bottom, each reached through its parent's
 * descriptor so that no call needs the whole path.
 */
#include "UnreachableEntry.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

UnreachableEntry::UnreachableEntry(const QString &parent)
{
    int folder = ::open(QFile::encodeName(parent).constData(), O_DIRECTORY | O_RDONLY);
    EXPECT_GE(folder, 0);
    // A parent path of 80 characters gives 4016 / 251 = 16 levels.
    const qsizetype levels = (4096 - parent.size()) / 251;
    for (qsizetype level = 0; level < levels; ++level) {
        EXPECT_EQ(::mkdirat(folder, m_name.constData(), 0700), 0);
        m_folders.append(folder);
        folder = ::openat(folder, m_name.constData(), O_DIRECTORY | O_RDONLY);
        EXPECT_GE(folder, 0);
    }
    const int file = ::openat(folder, m_name.constData(), O_CREAT | O_WRONLY, 0600);
    EXPECT_GE(file, 0);
    ::close(file);
    m_folders.append(folder);
}

UnreachableEntry::~UnreachableEntry()
{
    ::unlinkat(m_folders.last(), m_name.constData(), 0);
    // Works from the innermost folder outwards, because only an empty folder can be removed. Index
    // 0 is the parent itself, which is closed but kept.
    for (qsizetype index = m_folders.size() - 1; index > 0; --index) {
        ::close(m_folders[index]);
        ::unlinkat(m_folders[index - 1], m_name.constData(), AT_REMOVEDIR);
    }
    ::close(m_folders.first());
}
