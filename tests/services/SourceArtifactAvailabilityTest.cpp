/*
 * Checks how a file on disk is judged against a snapshot taken of it earlier: current, changed or
 * missing. One function answers from what can be known without reading and gives no answer when
 * only the digest can decide; the other always reaches a verdict. Each test makes its snapshot
 * with snapshotOf from bytes it chooses, then alters the file or the snapshot and asks again.
 */
#include "models/Sha256.h"
#include "platform/FileContents.h"
#include "services/SourceArtifactAvailability.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Describes the given bytes and never opens the path, so a test can claim a content that differs
// from what is there, or describe a pipe or a folder.
SourceArtifact snapshotOf(const QString &path, const QByteArray &bytes)
{
    SourceArtifact artifact;
    artifact.originalPath = path;
    artifact.originalFileName = QFileInfo(path).fileName();
    artifact.relativePath = artifact.originalFileName;
    artifact.kind = SourceArtifactKind::captions;
    // Derived from the relative path and the kind, so both must be set before it.
    artifact.id = SourceArtifact::identifier(artifact.relativePath, artifact.kind);
    artifact.byteCount = bytes.size();
    artifact.sha256 = sha256Hex(bytes);
    return artifact;
}

} // namespace

TEST(SourceArtifactAvailability, JudgesTheFileByItsBytesOnly)
{
    QTemporaryDir folder;
    const QByteArray original("WEBVTT\n\n00:00.000 --> 00:01.000\nHello\n");
    const QString path = folder.filePath(QStringLiteral("Call.vtt"));
    ASSERT_TRUE(writeFileAtomically(path, original));
    const SourceArtifact snapshot = snapshotOf(path, original);
    // The size agrees, so nothing short of reading could show a difference.
    EXPECT_EQ(sourceArtifactAvailabilityWithoutReading(snapshot), std::nullopt) << "only the digest can tell";
    EXPECT_EQ(sourceArtifactAvailability(snapshot), SourceArtifactAvailability::current);

    // Touched: a new modification date, the same bytes.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(2), QFileDevice::FileModificationTime));
    }
    // Makes sure the file system took the new date; otherwise the next check would prove nothing.
    ASSERT_GT(QFileInfo(path).lastModified(), QDateTime::currentDateTimeUtc().addDays(1));
    EXPECT_EQ(sourceArtifactAvailability(snapshot), SourceArtifactAvailability::current);

    QByteArray edited = original;
    // The last byte is the line feed, so this turns "Hello" into "HellO". The size stays the same
    // and only the digest can differ.
    edited[edited.size() - 2] = 'O';
    ASSERT_TRUE(writeFileAtomically(path, edited));
    EXPECT_EQ(sourceArtifactAvailability(snapshot), SourceArtifactAvailability::changed);

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(sourceArtifactAvailability(snapshot), SourceArtifactAvailability::missing);
}

TEST(SourceArtifactAvailability, AnotherSizeIsChangedWithoutReadingAByte)
{
    QTemporaryDir folder;
    const QByteArray original("Ann: hello\n");
    const QString path = folder.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(writeFileAtomically(path, original));
    SourceArtifact snapshot = snapshotOf(path, original);
    // The digest still matches the bytes: only the size can have told.
    snapshot.byteCount = original.size() + 1;
    EXPECT_EQ(sourceArtifactAvailabilityWithoutReading(snapshot), SourceArtifactAvailability::changed);
    EXPECT_EQ(sourceArtifactAvailability(snapshot), SourceArtifactAvailability::changed);
}

TEST(SourceArtifactAvailability, APipeAtThePathIsChangedAtOnceAndNeverWaitedOn)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Call.vtt"));
    // The mode lets the owner read and write, so a refused permission is not what decides the
    // result.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Nobody ever writes to the pipe: opening or reading it the ordinary way would wait for good.
    EXPECT_EQ(sourceArtifactAvailabilityWithoutReading(snapshotOf(path, QByteArray())),
              SourceArtifactAvailability::changed);
    EXPECT_EQ(sourceArtifactAvailability(snapshotOf(path, QByteArray())), SourceArtifactAvailability::changed);
}

TEST(SourceArtifactAvailability, SomethingThereThatCannotBeReadIsChanged)
{
    QTemporaryDir folder;
    // A folder where the file was exists but cannot be read as a file (permissions do not stop root).
    const QString path = folder.filePath(QStringLiteral("Call.vtt"));
    ASSERT_TRUE(QDir().mkdir(path));
    EXPECT_EQ(sourceArtifactAvailability(snapshotOf(path, QByteArray())), SourceArtifactAvailability::changed);

    // A symbolic link to nothing is no file at all.
    const QString dangling = folder.filePath(QStringLiteral("Chat.txt"));
    // QFile::link takes the target first and the link's own path second.
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("gone")), dangling));
    // The link exists but its target does not, and it is the target that counts.
    EXPECT_EQ(sourceArtifactAvailability(snapshotOf(dangling, QByteArray())), SourceArtifactAvailability::missing);
}

TEST(SourceArtifactAvailability, AnEmptyFileMatchesTheDigestOfNoBytes)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("empty.txt"));
    ASSERT_TRUE(writeFileAtomically(path, QByteArray()));
    SourceArtifact snapshot = snapshotOf(path, QByteArray());
    // SHA-256 gives this fixed value for empty input, so an empty file has a real digest to
    // compare and is not taken for a missing one.
    EXPECT_EQ(snapshot.sha256, QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(sourceArtifactAvailability(snapshot), SourceArtifactAvailability::current);
}
