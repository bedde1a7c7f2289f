/*
 * Checks that an opened file stays bound to the data it was opened on, not to its path. The first
 * two tests write ten bytes, open them, then replace, remove or shorten the file and read ranges
 * through the handle already held. The last covers paths that must not open at all.
 */
#include "platform/OpenedFile.h"

#include "platform/FileContents.h"
#include "platform/FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Turns a refused read into a marker text, so one comparison covers both the bytes and the
// failure.
QByteArray readPart(const OpenedFile &file, qint64 offset, qint64 length)
{
    QByteArray part(length, '\0');
    return file.read(offset, part.data(), length) ? part : QByteArray("(not read)");
}

} // namespace

// Our writes replace a file whole, so the file as it was opened stays readable after it is replaced or removed.
TEST(OpenedFile, ReadsWhatTheFileHeldWhenOpenedAfterItIsReplaced)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("index.json"));
    ASSERT_TRUE(writeFileAtomically(path, "0123456789"));
    const QDateTime written = fileModificationDate(path).value();

    Result<OpenedFile> opened = OpenedFile::open(path);
    ASSERT_TRUE(opened) << opened.error().message.toStdString();
    const OpenedFile file = std::move(*opened);
    ASSERT_TRUE(writeFileAtomically(path, "replaced"));
    EXPECT_EQ(file.size(), 10);
    EXPECT_EQ(file.modifiedAt(), written);
    EXPECT_EQ(readPart(file, 2, 5), QByteArray("23456"));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(readPart(file, 0, 10), QByteArray("0123456789"));
    // Bytes 8 to 10 are asked for but the last is byte 9, so the whole read fails rather than
    // giving the two that remain.
    EXPECT_EQ(readPart(file, 8, 3), QByteArray("(not read)"));
}

// Only a change made in place shows, and what it cut off no longer reads.
TEST(OpenedFile, APartCutOffInPlaceNoLongerReads)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("index.json"));
    ASSERT_TRUE(writeFileAtomically(path, "0123456789"));
    const Result<OpenedFile> file = OpenedFile::open(path);
    ASSERT_TRUE(file);
    ASSERT_TRUE(QFile::resize(path, 4));
    EXPECT_EQ(readPart(*file, 0, 4), QByteArray("0123"));
    EXPECT_EQ(readPart(*file, 2, 5), QByteArray("(not read)"));
}

TEST(OpenedFile, AMissingFileOrAFolderIsAFileSystemError)
{
    QTemporaryDir folder;
    // The folder is a case of its own because on Linux a read-only open(2) of a directory
    // succeeds.
    for (const QString &path : {folder.filePath(QStringLiteral("missing")), folder.path()}) {
        const Result<OpenedFile> file = OpenedFile::open(path);
        ASSERT_FALSE(file) << path.toStdString();
        EXPECT_EQ(file.error().kind, Error::Kind::FileSystem);
    }
}
