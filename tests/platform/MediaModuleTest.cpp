#include "MediaFixtures.h"
#include "platform/AudioDecoder.h"
#include "platform/MediaDuration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tells a run of a test program started by one of these tests which side of the test it plays.
constexpr char mediaModuleChildRole[] = "QUORVANE_MEDIA_MODULE_TEST_ROLE";

bool ffmpegIsMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libavcodec.so");
}

struct ChildRun {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Runs the current test alone in `program`, a fresh process of this test program or of a copy of it, which
// plays `role`.
ChildRun runCurrentTestAs(const QString &program, const QString &role)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(mediaModuleChildRole), role);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(program, {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    if (!child.waitForFinished(120'000))
        child.kill();
    return {child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1, child.readAllStandardOutput(),
            child.readAllStandardError()};
}

bool passedAlone(const ChildRun &run)
{
    return run.exitCode == 0 && run.output.contains("[  PASSED  ] 1 test.");
}

} // namespace

// A program that reads no media maps none of FFmpeg's libraries; the first read loads them.
TEST(MediaModule, LoadsWithTheFirstMediaReadNotAtStart)
{
    if (qgetenv(mediaModuleChildRole) == "fresh") {
        EXPECT_FALSE(ffmpegIsMapped()) << "the program's start mapped FFmpeg";
        QTemporaryDir folder;
        const QString speech = folder.filePath(QStringLiteral("speech.wav"));
        makeSpeechFile(speech);
        EXPECT_FALSE(ffmpegIsMapped());
        EXPECT_GT(mediaDurationSeconds(speech).value_or(0), 0.5);
        EXPECT_TRUE(ffmpegIsMapped());
        EXPECT_TRUE(AudioDecoder::decode(speech, std::nullopt));
        return;
    }
    const ChildRun run = runCurrentTestAs(QCoreApplication::applicationFilePath(), QStringLiteral("fresh"));
    EXPECT_TRUE(passedAlone(run)) << run.output.toStdString() << run.errors.toStdString();
}

// A copy of the program with no "lib/quorvane" beside its folder stands for a broken installation: media has no
// duration and does not decode, each with its usual outcome, and the log says why, once.
TEST(MediaModule, WithoutItMediaIsUnreadableAndTheLogSaysWhyOnce)
{
    if (qgetenv(mediaModuleChildRole) == "broken") {
        QTemporaryDir folder;
        const QString speech = folder.filePath(QStringLiteral("speech.wav"));
        makeSpeechFile(speech);
        EXPECT_EQ(mediaDurationSeconds(speech), std::nullopt);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const Result<std::vector<float>> samples = AudioDecoder::decode(speech, std::nullopt);
            ASSERT_FALSE(samples);
            EXPECT_FALSE(samples.error().isCancellation());
            EXPECT_EQ(samples.error().message,
                      QStringLiteral("The audio of “speech.wav” could not be decoded: the media libraries could not be loaded"));
        }
        EXPECT_FALSE(ffmpegIsMapped());
        return;
    }
    QTemporaryDir installation;
    ASSERT_TRUE(QDir(installation.path()).mkdir(QStringLiteral("bin")));
    const QString program = installation.filePath(QStringLiteral("bin/")
                                                  + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program));

    const ChildRun run = runCurrentTestAs(program, QStringLiteral("broken"));
    EXPECT_TRUE(passedAlone(run)) << run.output.toStdString() << run.errors.toStdString();
    // As the program finds its own folder, through every symbolic link.
    const QString installationFolder = QFileInfo(installation.path()).canonicalFilePath();
    const QByteArray missing = QDir(installationFolder).filePath(QStringLiteral("lib/quorvane")).toUtf8();
    EXPECT_EQ(run.errors.count("The media module could not be loaded, so no media can be read: " + missing), 1)
        << run.errors.toStdString();
}
