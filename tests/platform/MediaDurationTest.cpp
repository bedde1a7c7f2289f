#include "platform/MediaDuration.h"

#include "MediaFixtures.h"
#include "ProcessMemory.h"
#include "platform/FileContents.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Overwrites bytes of a file in place.
void patch(const QString &path, qsizetype offset, const QByteArray &bytes)
{
    QByteArray contents = readFileContents(path).value();
    ASSERT_LE(offset + bytes.size(), contents.size());
    contents.replace(offset, bytes.size(), bytes);
    ASSERT_TRUE(writeFileAtomically(path, contents));
}

} // namespace

// A two-second file whose header claims days or years (the sample count of FLAC, the frame count of an MP3's
// Xing header) has no length to show; the same files untouched keep theirs.
TEST(MediaDuration, ALengthTheFileCannotHoldIsNotBelieved)
{
    QTemporaryDir folder;
    const QString flac = folder.filePath(QStringLiteral("two.flac"));
    const QString mp3 = folder.filePath(QStringLiteral("two.mp3"));
    runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                       QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("sine=frequency=440:duration=2"), flac});
    runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                       QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("sine=frequency=440:duration=2"), QStringLiteral("-q:a"),
                                       QStringLiteral("4"), mp3});
    for (const QString &file : {flac, mp3})
        EXPECT_NEAR(mediaDurationSeconds(file).value_or(0), 2.0, 0.1) << file.toStdString();

    // STREAMINFO follows "fLaC" and its block header; its 36-bit sample count starts in the low half of its
    // 14th byte, below the bits per sample.
    const char countStart = readFileContents(flac).value().at(8 + 13);
    patch(flac, 8 + 13, QByteArray(1, char(countStart | 0x0f)) + QByteArray::fromHex("ffffffff"));
    // The Xing header's flags, then its frame count.
    const QByteArray mp3Contents = readFileContents(mp3).value();
    qsizetype xing = mp3Contents.indexOf("Xing");
    if (xing < 0)
        xing = mp3Contents.indexOf("Info");
    ASSERT_GE(xing, 0);
    ASSERT_TRUE(mp3Contents.at(xing + 7) & 1) << "no frame count in the Xing header";
    patch(mp3, xing + 8, QByteArray::fromHex("7fffffff"));

    for (const QString &file : {flac, mp3})
        EXPECT_EQ(mediaDurationSeconds(file), std::nullopt) << file.toStdString();
}

// A file of nothing but a hole named as MP3, as a recorder leaves the file it set aside and never wrote, has no frame
// to find: the search for one gives up after a bounded read, not at the file's end, and holds no copy of it.
TEST(MediaDuration, AFileOfZerosIsGivenUpOnSoonAndHoldsNoCopyOfIt)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preallocated.mp3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(qint64(1) << 30));
    file.close();
    // The media libraries are loaded before the measuring starts.
    EXPECT_EQ(mediaDurationSeconds(folder.filePath(QStringLiteral("none.mp3"))), std::nullopt);

    ASSERT_TRUE(resetPeakMemory());
    const long before = statusKilobytes("VmRSS");
    QElapsedTimer reading;
    reading.start();
    EXPECT_EQ(mediaDurationSeconds(path), std::nullopt);
    EXPECT_LT(reading.elapsed(), 5000);
    EXPECT_LT((statusKilobytes("VmHWM") - before) / 1024, 256) << "megabytes held while reading";
}
