/*
 * Builds test media by running espeak-ng and ffmpeg as child processes and checking what they
 * leave on disk. Speech goes to a WAVE file first, which makeSpeechFile and makeSpeechVideo keep
 * in a temporary folder until the result is copied or encoded from it. Tool runs go through
 * runTool, which only records a failure and lets its caller go on; the caller's own check of the
 * output file is the fatal one.
 */
#include "MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Uses ADD_FAILURE because a fatal gtest assertion needs a function returning void, and this one
// returns the output.
QByteArray runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << program.toStdString() << " could not be started";
        return {};
    }
    // Ends the child's standard input, so a tool that reads it meets end of file instead of
    // waiting.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    // The exit code means something only after a normal exit, so a crash is tested for separately.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

void writeTextFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(contents), contents.size());
}

void speakToWave(const QString &text, const QString &voice, const QString &wavePath)
{
    QDir().mkpath(QFileInfo(wavePath).absolutePath());
    runTool(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), voice, QStringLiteral("-w"), wavePath, text});
    // A plain WAVE header takes 44 bytes, so a file of just that size holds no samples.
    ASSERT_TRUE(QFileInfo(wavePath).size() > 44) << "espeak-ng wrote no audio to " << wavePath.toStdString();
}

void encodeMedia(const QString &inputPath, const QString &outputPath, const QStringList &codecArguments)
{
    QDir().mkpath(QFileInfo(outputPath).absolutePath());
    // The "file:" prefix keeps ffmpeg from taking a path with a colon, such as "a:b.wav", for a
    // protocol. Codec arguments must stand between the input and the output to apply to the
    // output.
    QStringList arguments{QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-loglevel"),
                          QStringLiteral("error"), QStringLiteral("-i"), QStringLiteral("file:") + inputPath};
    arguments += codecArguments;
    arguments.append(QStringLiteral("file:") + outputPath);
    runTool(QStringLiteral("ffmpeg"), arguments);
    ASSERT_TRUE(QFileInfo(outputPath).size() > 0) << "ffmpeg wrote nothing to " << outputPath.toStdString();
}

void makeSpeechFile(const QString &outputPath, const QString &text)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString wave = scratch.filePath(QStringLiteral("speech.wav"));
    speakToWave(text, QStringLiteral("en-us"), wave);
    if (QFileInfo(outputPath).suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0) {
        QDir().mkpath(QFileInfo(outputPath).absolutePath());
        // QFile::copy refuses to replace an existing file, so an earlier one has to go first.
        QFile::remove(outputPath);
        ASSERT_TRUE(QFile::copy(wave, outputPath));
        return;
    }
    const QString suffix = QFileInfo(outputPath).suffix().toLower();
    QStringList codec;
    // An "aac" file passes both tests and gets "-c:a aac -f adts", "m4a" gets only the codec, and
    // "mp3" leaves the list empty.
    if (suffix == QLatin1String("m4a") || suffix == QLatin1String("aac"))
        codec = {QStringLiteral("-c:a"), QStringLiteral("aac")};
    if (suffix == QLatin1String("aac"))
        codec += {QStringLiteral("-f"), QStringLiteral("adts")};
    encodeMedia(wave, outputPath, codec);
}

void makeSpeechVideo(const QString &outputPath, const QString &text)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString wave = scratch.filePath(QStringLiteral("speech.wav"));
    speakToWave(text, QStringLiteral("en-us"), wave);
    QDir().mkpath(QFileInfo(outputPath).absolutePath());
    // The test pattern has no end of its own here; -shortest stops the encoding when the speech
    // runs out.
    runTool(QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc=size=160x120:rate=10"), QStringLiteral("-i"), QStringLiteral("file:") + wave,
             QStringLiteral("-shortest"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"),
             QStringLiteral("aac"), QStringLiteral("file:") + outputPath});
    ASSERT_TRUE(QFileInfo(outputPath).size() > 0);
}

void makeSilentVideo(const QString &outputPath)
{
    QDir().mkpath(QFileInfo(outputPath).absolutePath());
    // duration=1 is what ends this run: five frames at five a second.
    runTool(QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc=size=64x48:rate=5:duration=1"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
             QStringLiteral("file:") + outputPath});
    ASSERT_TRUE(QFileInfo(outputPath).size() > 0);
}
