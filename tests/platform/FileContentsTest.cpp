#include "FileSizeLimit.h"
#include "SpecialFiles.h"
#include "TranscriptBuilders.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"
#include "platform/OpenedFile.h"
#include "platform/ProducedFileContents.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include <sys/stat.h>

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

namespace {

// The umask of the test's process for as long as it lives.
class Umask {
public:
    explicit Umask(mode_t mask)
        : m_previous(::umask(mask))
    {
    }
    ~Umask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

mode_t permissions(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 07777;
}

} // namespace

TEST(FileContents, StoredFilesAndTheFoldersMadeForThemAreClosedToOthers)
{
    const Umask openUmask(022);
    QTemporaryDir folder;
    const QString stored = folder.filePath(QStringLiteral("made/deeper/stored.json"));
    ASSERT_TRUE(writeFileAtomically(stored, "private"));
    EXPECT_EQ(permissions(folder.filePath(QStringLiteral("made"))), 0700u);
    EXPECT_EQ(permissions(folder.filePath(QStringLiteral("made/deeper"))), 0700u);
    EXPECT_EQ(permissions(stored), 0600u);

    // A stored file that others could read is closed when it is next written.
    ASSERT_TRUE(QFile::setPermissions(stored, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(writeFileAtomically(stored, "private again"));
    EXPECT_EQ(permissions(stored), 0600u);
    ASSERT_TRUE(writeFileIfAbsent(folder.filePath(QStringLiteral("made/once.json")), "once").value_or(false));
    EXPECT_EQ(permissions(folder.filePath(QStringLiteral("made/once.json"))), 0600u);

    // A file handed on gets what the umask gives.
    const QString handedOn = folder.filePath(QStringLiteral("export.html"));
    ASSERT_TRUE(writeFileAtomically(handedOn, "<p>shared</p>", FileUse::handedOn));
    EXPECT_EQ(permissions(handedOn), 0644u);
}

// A write killed between making its temporary file and moving it into place leaves that file behind. The next
// write of a stored file in the folder removes those of our naming an hour old or older, and nothing else.
TEST(FileContents, AStoredWriteSweepsAwayTemporaryFilesThatCrashesLeft)
{
    QTemporaryDir folder;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto place = [&](const QString &name, const QDateTime &modified) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(writeFileAtomically(path, "left behind", FileUse::handedOn));
        EXPECT_TRUE(setModificationTime(path, modified));
    };
    const QStringList stale{QStringLiteral(".Recording-1.quorvane.json.Ab12Cd"), QStringLiteral("People.json.Zx9Yw8")};
    const QStringList kept{QStringLiteral(".Recording-2.quorvane.json.Qq11Ww"), QStringLiteral("notes.txt"),
                           QStringLiteral("People.json"), QStringLiteral("Plan.quorvane.json"),
                           QStringLiteral(".People.json.lock"), QStringLiteral("Archive.json.backup1")};
    for (const QString &name : stale)
        place(name, now.addSecs(-2 * 60 * 60));
    for (const QString &name : kept)
        place(name, name.startsWith(QLatin1String(".Recording-2")) ? now.addSecs(-5 * 60) : now.addSecs(-2 * 60 * 60));
    const auto entries = [&] {
        QStringList names = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names.join(QLatin1Char(' ')).toStdString();
    };
    const auto sorted = [](QStringList names) {
        names.sort();
        return names.join(QLatin1Char(' ')).toStdString();
    };

    // Exports go to places that are not ours: nothing is swept there.
    ASSERT_TRUE(writeFileAtomically(folder.filePath(QStringLiteral("export.md")), "# Plan", FileUse::handedOn));
    EXPECT_EQ(entries(), sorted(stale + kept + QStringList{QStringLiteral("export.md")}));

    ASSERT_TRUE(writeFileAtomically(folder.filePath(QStringLiteral("RecordingIndex.json")), "{}"));
    EXPECT_EQ(entries(), sorted(kept + QStringList{QStringLiteral("export.md"), QStringLiteral("RecordingIndex.json")}));
}

// A name too long for the file system together with the temporary name a write gives it is cut short, never
// inside a character; a name that fits stays as it is.
TEST(FileContents, NamesAreFittedToTheFileSystemWithRoomForTheTemporaryName)
{
    QTemporaryDir folder;
    const QString ending = QStringLiteral(".quorvane.json");
    const QString accent = QStringLiteral("e\u0301");
    struct Case {
        const char *name;
        QString stem;
        QString fitted;
    };
    const Case cases[] = {
        {"fits as it is", QString(233, QLatin1Char('a')), QString(233, QLatin1Char('a'))},
        {"no room for the temporary name", QString(238, QLatin1Char('b')), QString(233, QLatin1Char('b'))},
        {"two bytes a letter", QString(150, QChar(0x00E9)), QString(116, QChar(0x00E9))},
        {"a letter and its accent", accent.repeated(100), accent.repeated(77)},
        {"four bytes a character", QStringLiteral("😀").repeated(70), QStringLiteral("😀").repeated(58)},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const QString name = fittedFileName(folder.path(), test.stem, ending);
        EXPECT_EQ(name, test.fitted + ending);
        EXPECT_TRUE(writeFileIfAbsent(folder.filePath(name), "fits").value_or(false));
        EXPECT_TRUE(writeFileAtomically(folder.filePath(name), "fits again"));
    }
}

// A write cut off at any offset, below and above the buffer sizes of the layers under it, fails with the file
// system's reason and leaves the file it would have replaced exactly as it was, with no temporary file beside it.
TEST(FileContents, AWriteThatFailsAtAnyOffsetLeavesTheOldFileAndSaysWhy)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Recording.quorvane.json"));
    const QByteArray old(943, 'o');
    ASSERT_TRUE(writeFileAtomically(path, old));
    for (const qsizetype size : {qsizetype(943), qsizetype(40'000)}) {
        const QByteArray replacement(size, 'n');
        for (qsizetype offset = 0; offset < size; offset += size < 1000 ? 1 : 331) {
            SCOPED_TRACE(QStringLiteral("%1 bytes cut off at %2").arg(size).arg(offset).toStdString());
            VoidResult replaced;
            Result<bool> created;
            {
                const FileSizeLimit full(static_cast<rlim_t>(offset));
                replaced = writeFileAtomically(path, replacement);
                created = writeFileIfAbsent(folder.filePath(QStringLiteral("new.json")), replacement);
            }
            ASSERT_FALSE(replaced);
            EXPECT_EQ(replaced.error().kind, Error::Kind::FileSystem);
            EXPECT_TRUE(replaced.error().message.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
                << replaced.error().message.toStdString();
            EXPECT_FALSE(created);
            ASSERT_EQ(readFileContents(path).value(), old);
            ASSERT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QStringLiteral("Recording.quorvane.json")});
        }
    }
    // Once there is room again the same write lands whole.
    ASSERT_TRUE(writeFileAtomically(path, QByteArray(40'000, 'n')));
    EXPECT_EQ(readFileContents(path).value(), QByteArray(40'000, 'n'));
}

// Content made piece by piece lands whole and in order, pieces small and larger than what is gathered before a
// write alike; a producer that fails, or a disk that fills, at any piece leaves the old file and no temporary one.
TEST(FileContents, AContentMadePieceByPieceLandsWholeOrNotAtAll)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("TranscriptSearchIndex.json"));
    ASSERT_TRUE(writeFileAtomically(path, "old"));
    QList<QByteArray> pieces;
    for (int number = 0; number < 40; ++number)
        pieces.append(QByteArray(number % 7 == 3 ? 3 << 20 : 50'000 + number, char('a' + number % 26)));
    const QByteArray whole = pieces.join();
    const auto producerFailingAt = [&pieces](std::optional<int> failing) -> ContentProducer {
        return [&pieces, failing](const ContentWriter &write) -> VoidResult {
            for (int number = 0; number < pieces.size(); ++number) {
                if (number == failing)
                    return std::unexpected(Error::failure(QStringLiteral("made no more")));
                if (VoidResult written = write(pieces.at(number)); !written)
                    return written;
            }
            return {};
        };
    };

    for (const int failing : {0, 4, 39}) {
        SCOPED_TRACE(failing);
        const VoidResult replaced = writeFileAtomically(path, producerFailingAt(failing));
        ASSERT_FALSE(replaced);
        EXPECT_EQ(replaced.error().message, QStringLiteral("made no more"));
        ASSERT_EQ(readFileContents(path).value(), QByteArray("old"));
    }
    for (const rlim_t room : {rlim_t(0), rlim_t(60'000), rlim_t(whole.size() - 1)}) {
        SCOPED_TRACE(room);
        VoidResult replaced;
        {
            const FileSizeLimit full(room);
            replaced = writeFileAtomically(path, producerFailingAt(std::nullopt));
        }
        ASSERT_FALSE(replaced);
        EXPECT_TRUE(replaced.error().message.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
            << replaced.error().message.toStdString();
        ASSERT_EQ(readFileContents(path).value(), QByteArray("old"));
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("TranscriptSearchIndex.json")});

    ASSERT_TRUE(writeFileAtomically(path, producerFailingAt(std::nullopt)));
    EXPECT_EQ(readFileContents(path).value(), whole);
}

// Only a regular file is read, and one larger than its reader takes is refused unread: a pipe nobody writes to,
// a device that never ends, a folder, a socket and a file larger than memory are each refused at once, saying
// what they are, by the whole read and by the file kept open alike; none is waited on or held in memory.
TEST(FileContents, OnlyARegularFileWithinItsReadersSizeIsRead)
{
    constexpr qint64 largestSize = 64 * 1024 * 1024;
    for (const SpecialFileCase &special : specialFileCases()) {
        SCOPED_TRACE(special.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("People.json"));
        const SpecialFileAt made(special.kind, path);
        ASSERT_TRUE(made.isMade());

        QElapsedTimer reading;
        reading.start();
        const Result<QByteArray> read = readFileContents(path, largestSize);
        const Result<OpenedFile> opened = OpenedFile::open(path);
        EXPECT_LT(reading.elapsed(), 1000);
        ASSERT_FALSE(read);
        if (special.kind == SpecialFile::danglingLink) {
            EXPECT_EQ(read.error().message, QStringLiteral("“People.json” could not be read: No such file or directory"));
            EXPECT_FALSE(opened);
            continue;
        }
        EXPECT_TRUE(read.error().message.startsWith(QStringLiteral("“People.json” ")));
        EXPECT_TRUE(read.error().message.endsWith(special.namedAs)) << read.error().message.toStdString();
        const FileRefusal refusal = special.kind == SpecialFile::sparseLargerThanMemory ? FileRefusal::tooLarge
                                                                                          : FileRefusal::notRegularFile;
        EXPECT_TRUE(read.error().is(refusal));
        // The file kept open reads parts of a regular file however large, and nothing else.
        EXPECT_EQ(bool(opened), special.kind == SpecialFile::sparseLargerThanMemory);
        if (!opened) {
            EXPECT_EQ(opened.error(), read.error());
        }
    }
}

// A write through a symbolic link replaces the file the link names, so the link stays; a link to anything but a
// file is replaced itself, and what it named is left as it was (a link to /dev/zero written through by a
// privileged process would replace the device).
TEST(FileContents, AWriteReplacesALinkToAnythingButAFileItself)
{
    QTemporaryDir folder;
    const QString pipe = folder.filePath(QStringLiteral("pipe"));
    const QString file = folder.filePath(QStringLiteral("file.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(writeFileAtomically(file, "old"));
    ASSERT_TRUE(QFile::link(pipe, folder.filePath(QStringLiteral("to-pipe.json"))));
    ASSERT_TRUE(QFile::link(file, folder.filePath(QStringLiteral("to-file.json"))));

    ASSERT_TRUE(writeFileAtomically(folder.filePath(QStringLiteral("to-pipe.json")), "new"));
    ASSERT_TRUE(writeFileAtomically(folder.filePath(QStringLiteral("to-file.json")), "new"));

    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_FALSE(QFileInfo(folder.filePath(QStringLiteral("to-pipe.json"))).isSymLink());
    EXPECT_EQ(readFileContents(folder.filePath(QStringLiteral("to-pipe.json"))).value(), QByteArray("new"));
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("to-file.json"))).isSymLink());
    EXPECT_EQ(readFileContents(file).value(), QByteArray("new"));
}
