#include "AudioDecoder.h"
#include "MediaFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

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
