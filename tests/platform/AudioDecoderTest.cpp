#include "MediaFixtures.h"
#include "ProcessMemory.h"
#include "platform/AudioDecoder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

double rootMeanSquare(const std::vector<float> &samples, size_t from, size_t to)
{
    double sum = 0;
    for (size_t index = from; index < to; ++index)
        sum += double(samples[index]) * samples[index];
    return std::sqrt(sum / double(to - from));
}

// Two seconds of a 440 Hz tone at 44.1 kHz: the first second on the left channel only, the second on the right.
void makeAlternatingStereoTone(const QString &path)
{
    runTool(QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("aevalsrc=exprs='if(lt(t,1),sin(2*PI*440*t),0)|if(gte(t,1),sin(2*PI*440*t),0)':s=44100:d=2"),
             QStringLiteral("file:") + path});
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A FLAC file whose stream header claims 2^36 - 1 samples, the most its 36-bit field can say.
void claimHugeFlacLength(const QString &path)
{
    QByteArray bytes = fileBytes(path);
    // "fLaC", then the stream-information block first (type 0), its sample count in the low 36 bits of
    // bytes 21 to 25.
    ASSERT_TRUE(bytes.startsWith("fLaC") && (bytes[4] & 0x7f) == 0);
    bytes[21] = char(bytes[21] | 0x0f);
    for (int index = 22; index <= 25; ++index)
        bytes[index] = char(0xff);
    writeTextFile(path, bytes);
}

// An MP3 file whose Xing (or Info) header claims 2^32 - 1 frames.
void claimHugeMp3Length(const QString &path)
{
    QByteArray bytes = fileBytes(path);
    qsizetype tag = bytes.indexOf("Xing");
    if (tag < 0)
        tag = bytes.indexOf("Info");
    ASSERT_GE(tag, 0) << "the encoder wrote no frame-count header";
    ASSERT_TRUE(bytes[tag + 7] & 0x01) << "the frame-count header holds no frame count";
    for (qsizetype index = tag + 8; index < tag + 12; ++index)
        bytes[index] = char(0xff);
    writeTextFile(path, bytes);
}

// A mono 8-bit WAVE file at a rate of 1 Hz: each of its bytes is a second of sound.
void makeOneHertzWave(const QString &path, int seconds)
{
    const auto little = [](quint32 value, int size) {
        QByteArray bytes;
        for (int index = 0; index < size; ++index)
            bytes.append(char((value >> (8 * index)) & 0xff));
        return bytes;
    };
    QByteArray bytes = "RIFF" + little(36 + seconds, 4) + "WAVEfmt " + little(16, 4);
    bytes += little(1, 2) + little(1, 2) + little(1, 4) + little(1, 4) + little(1, 2) + little(8, 2);
    bytes += "data" + little(seconds, 4) + QByteArray(seconds, char(0x80));
    writeTextFile(path, bytes);
}

// Lets this process's address space grow only `bytes` beyond its present size, so that a larger allocation
// fails. Only for a child process of a death test.
void limitAddressSpaceGrowth(qint64 bytes)
{
    qint64 present = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmSize:"))
                present = line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
        }
    }
    const rlimit limit{static_cast<rlim_t>(present + bytes), static_cast<rlim_t>(present + bytes)};
    if (present == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) {
        std::fprintf(stderr, "the address space could not be limited\n");
        std::exit(2);
    }
}

} // namespace

TEST(AudioDecoder, MixesEveryChannelIntoSixteenKilohertzMono)
{
    QTemporaryDir folder;
    for (const QString &name : {QStringLiteral("tone.flac"), QStringLiteral("tone.m4a"), QStringLiteral("tone.wav")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.filePath(name);
        makeAlternatingStereoTone(path);
        const Result<std::vector<float>> samples = AudioDecoder::decode(path, std::nullopt);
        ASSERT_TRUE(samples) << samples.error().message.toStdString();
        // AAC adds a frame of priming and padding; the lossless forms come out exact.
        EXPECT_NEAR(double(samples->size()), 32000.0, name.endsWith(QLatin1String("m4a")) ? 1100.0 : 2.0);
        // Each channel's tone reaches the mix at half strength: a full-scale sine has an RMS of 0.707.
        EXPECT_NEAR(rootMeanSquare(*samples, 2000, 14000), 0.354, 0.03);
        EXPECT_NEAR(rootMeanSquare(*samples, 18000, 30000), 0.354, 0.03);
    }
}

TEST(AudioDecoder, StopsAtTheLimit)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tone.flac"));
    makeAlternatingStereoTone(path);
    EXPECT_EQ(AudioDecoder::decode(path, 0.5).value().size(), 8000u);
    EXPECT_EQ(AudioDecoder::decode(path, 0.0).value().size(), 0u);
    EXPECT_NEAR(double(AudioDecoder::decode(path, 60.0).value().size()), 32000.0, 2.0);
}

TEST(AudioDecoder, ReadsTheSoundOfAVideo)
{
    QTemporaryDir folder;
    const QString speech = folder.filePath(QStringLiteral("speech.wav"));
    const QString video = folder.filePath(QStringLiteral("meeting.mp4"));
    makeSpeechFile(speech);
    makeSpeechVideo(video);
    const std::vector<float> fromWave = AudioDecoder::decode(speech, std::nullopt).value();
    const std::vector<float> fromVideo = AudioDecoder::decode(video, std::nullopt).value();
    ASSERT_GT(fromWave.size(), 16000u);
    EXPECT_NEAR(double(fromVideo.size()), double(fromWave.size()), 1600.0);
    EXPECT_GT(rootMeanSquare(fromVideo, 0, fromVideo.size()), 0.5 * rootMeanSquare(fromWave, 0, fromWave.size()));
}

TEST(AudioDecoder, FailsClearlyForFilesWithoutDecodableAudio)
{
    QTemporaryDir folder;
    const QString text = folder.filePath(QStringLiteral("notes.m4a"));
    writeTextFile(text, "These are meeting notes, not audio.\n");
    const QString silentVideo = folder.filePath(QStringLiteral("silent.mp4"));
    makeSilentVideo(silentVideo);

    for (const QString &path : {text, silentVideo, folder.filePath(QStringLiteral("missing.wav"))}) {
        const Result<std::vector<float>> samples = AudioDecoder::decode(path, std::nullopt);
        ASSERT_FALSE(samples) << path.toStdString();
        EXPECT_FALSE(samples.error().isCancellation());
        EXPECT_TRUE(samples.error().message.startsWith(
            QStringLiteral("The audio of “%1” could not be decoded: ").arg(QFileInfo(path).fileName())))
            << samples.error().message.toStdString();
    }
    EXPECT_TRUE(AudioDecoder::decode(silentVideo, std::nullopt).error().message.endsWith(QStringLiteral("it holds no audio")));
}

TEST(AudioDecoder, AStoppedTokenCancels)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tone.flac"));
    makeAlternatingStereoTone(path);
    std::stop_source stop;
    stop.request_stop();
    const Result<std::vector<float>> samples = AudioDecoder::decode(path, std::nullopt, stop.get_token());
    ASSERT_FALSE(samples);
    EXPECT_TRUE(samples.error().isCancellation());
}

TEST(AudioDecoder, AHeaderClaimingAHugeLengthCostsOnlyWhatReallyDecodes)
{
    QTemporaryDir folder;
    const QString flac = folder.filePath(QStringLiteral("claims-days.flac"));
    const QString mp3 = folder.filePath(QStringLiteral("claims-years.mp3"));
    makeAlternatingStereoTone(flac);
    makeAlternatingStereoTone(mp3);
    claimHugeFlacLength(flac);
    claimHugeMp3Length(mp3);

    for (const QString &path : {flac, mp3}) {
        SCOPED_TRACE(path.toStdString());
        const Result<std::vector<float>> samples = AudioDecoder::decode(path, std::nullopt);
        ASSERT_TRUE(samples) << samples.error().message.toStdString();
        EXPECT_NEAR(double(samples->size()), 32000.0, 1200.0);
        EXPECT_LT(samples->capacity(), 4 * samples->size()) << "memory was set aside for what the header claimed";
    }
}

TEST(AudioDecoder, PeakMemoryStaysNearTheDecodedSamples)
{
    QTemporaryDir folder;
    // 2,000 bytes that are 2,000 seconds of sound: 32 million samples, 128 MB once decoded.
    const QString slow = folder.filePath(QStringLiteral("one-hertz.wav"));
    makeOneHertzWave(slow, 2000);

    ASSERT_TRUE(resetPeakMemory());
    const long before = statusKilobytes("VmRSS");
    const Result<std::vector<float>> samples = AudioDecoder::decode(slow, std::nullopt);
    const long peak = statusKilobytes("VmHWM");
    ASSERT_TRUE(samples) << samples.error().message.toStdString();
    ASSERT_EQ(samples->size(), 32000000u);
    const double samplesMegabytes = double(samples->size() * sizeof(float)) / (1 << 20);
    EXPECT_LT(double(peak - before) / 1024, samplesMegabytes + 48) << "a second copy of the samples was held at once";
}

TEST(AudioDecoderDeathTest, MemoryFollowsTheDecodedSoundAndRunningOutIsADecodeError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir folder;
    // 2,000 bytes that are 2,000 seconds of sound: 32 million samples, 128 MB once decoded.
    const QString slow = folder.filePath(QStringLiteral("one-hertz.wav"));
    makeOneHertzWave(slow, 2000);
    // The first decode loads the media libraries, and each child of a death test runs this line again: the
    // limits below leave the libraries out, as they leave out the rest of the program, and hold the decoding.
    ASSERT_TRUE(AudioDecoder::decode(slow, 0.0));

    // Room for the samples and their growth, but not for converting the whole file in one go.
    EXPECT_EXIT(
        {
            limitAddressSpaceGrowth(320LL << 20);
            const Result<std::vector<float>> samples = AudioDecoder::decode(slow, std::nullopt);
            if (!samples || samples->size() != 32000000u) {
                std::fprintf(stderr, "%s\n", samples ? "a wrong length" : qPrintable(samples.error().message));
                std::exit(1);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    // Not even room for the samples: the decode fails, and the process goes on.
    EXPECT_EXIT(
        {
            limitAddressSpaceGrowth(64LL << 20);
            const Result<std::vector<float>> samples = AudioDecoder::decode(slow, std::nullopt);
            if (samples)
                std::exit(1);
            std::fprintf(stderr, "%s\n", qPrintable(samples.error().message));
            std::exit(samples.error().isCancellation() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "The audio of “one-hertz.wav” could not be decoded: Cannot allocate memory");
}
