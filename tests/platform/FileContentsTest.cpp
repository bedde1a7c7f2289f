#include "FileContents.h"
#include "FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

TEST(FileContents, AtomicWriteCreatesFoldersAndReplacesContent)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a/b/file.json"));
    ASSERT_TRUE(writeFileAtomically(path, "first"));
    ASSERT_TRUE(writeFileAtomically(path, "second"));
    EXPECT_EQ(readFileContents(path).value(), QByteArray("second"));
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("a/b"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("file.json")});
}

TEST(FileContents, ReadingAMissingFileIsAFileSystemError)
{
    QTemporaryDir folder;
    const Result<QByteArray> read = readFileContents(folder.filePath(QStringLiteral("missing")));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, Error::Kind::FileSystem);
}

TEST(FileContents, WriteIfAbsentNeverOverwritesAndLeavesNoTemporaryFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("file.json"));
    EXPECT_EQ(writeFileIfAbsent(path, "first").value(), true);
    EXPECT_EQ(writeFileIfAbsent(path, "second").value(), false);
    EXPECT_EQ(readFileContents(path).value(), QByteArray("first"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file.json")});
}

TEST(FileContents, WriteIfAbsentLetsExactlyOneOfManyRacingWritersWin)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("raced.json"));
    std::atomic<int> winners = 0;
    std::vector<std::thread> writers;
    for (int index = 0; index < 8; ++index) {
        writers.emplace_back([&, index] {
            if (writeFileIfAbsent(path, QByteArray::number(index)).value_or(false))
                ++winners;
        });
    }
    for (std::thread &writer : writers)
        writer.join();
    EXPECT_EQ(winners.load(), 1);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(FileIdentity, StaysAcrossRenamesAndDiffersBetweenFiles)
{
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("first"));
    const QString second = folder.filePath(QStringLiteral("second"));
    ASSERT_TRUE(writeFileAtomically(first, "1"));
    ASSERT_TRUE(writeFileAtomically(second, "2"));
    const std::optional<QString> before = fileIdentity(first);
    ASSERT_TRUE(before);
    EXPECT_NE(before, fileIdentity(second));
    ASSERT_TRUE(QFile::rename(first, folder.filePath(QStringLiteral("renamed"))));
    EXPECT_EQ(before, fileIdentity(folder.filePath(QStringLiteral("renamed"))));
    EXPECT_FALSE(fileIdentity(first));
}
