#include "CancellableProcess.h"

#include "MediaFixtures.h"
#include "WhisperStandIn.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class CancellableProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeTextFile(folder.filePath(QStringLiteral("model.bin")), "model");
        writeTextFile(folder.filePath(QStringLiteral("audio.mp3")), "audio");
    }

    // A command line the stand-in accepts.
    QStringList validArguments() const
    {
        return {QStringLiteral("-m"),  folder.filePath(QStringLiteral("model.bin")),
                QStringLiteral("-f"),  folder.filePath(QStringLiteral("audio.mp3")),
                QStringLiteral("-l"),  QStringLiteral("en"),
                QStringLiteral("-ng"), QStringLiteral("-oj"),
                QStringLiteral("-of"), folder.filePath(QStringLiteral("out"))};
    }

    Result<qint32> run(std::stop_token token = {}, std::optional<QProcessEnvironment> environment = std::nullopt)
    {
        return CancellableProcess().run(whisperStandInPath(), validArguments(), environment, token);
    }

    QTemporaryDir folder;
    QString logPath = folder.filePath(QStringLiteral("stand-in.log"));
    ScopedEnvironment log{"WHISPER_STAND_IN_LOG", QFile::encodeName(logPath)};
};

} // namespace

TEST_F(CancellableProcessTest, ReturnsTheExitCodeOrTheSignalNumber)
{
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("out.json"))));
    {
        ScopedEnvironment exit("WHISPER_STAND_IN_EXIT", "3");
        EXPECT_EQ(run(), 3);
    }
    for (int signalNumber : {SIGKILL, SIGTERM}) {
        ScopedEnvironment raise("WHISPER_STAND_IN_SIGNAL", QByteArray::number(signalNumber));
        EXPECT_EQ(run(), signalNumber);
    }
}

TEST_F(CancellableProcessTest, AMissingProgramIsALaunchErrorNotACancellation)
{
    const Result<qint32> result =
        CancellableProcess().run(folder.filePath(QStringLiteral("no-such-tool")), {}, std::nullopt, {});
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().isCancellation());
    EXPECT_FALSE(result.error().message.isEmpty());

    writeTextFile(folder.filePath(QStringLiteral("not-executable")), "#!/bin/true\n");
    const Result<qint32> notExecutable =
        CancellableProcess().run(folder.filePath(QStringLiteral("not-executable")), {}, std::nullopt, {});
    ASSERT_FALSE(notExecutable);
    EXPECT_FALSE(notExecutable.error().isCancellation());
}

TEST_F(CancellableProcessTest, CancelledBeforeTheStartRunsNothing)
{
    std::stop_source stop;
    stop.request_stop();
    const Result<qint32> result = run(stop.get_token());
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().isCancellation());
    EXPECT_FALSE(QFile::exists(logPath));
}

TEST_F(CancellableProcessTest, CancellingARunningChildTerminatesItAndWaitsForItsEnd)
{
    ScopedEnvironment hang("WHISPER_STAND_IN_HANG", "1");
    const auto stopped = runStoppedAtLogLine(logPath, QStringLiteral("running"),
                                             [&](std::stop_token token) { return run(token); });
    ASSERT_TRUE(stopped.sawLine && stopped.childWasRunning);
    EXPECT_LT(stopped.millisecondsAfterStop, 2000);
    ASSERT_TRUE(stopped.result && !*stopped.result);
    EXPECT_TRUE(stopped.result->error().isCancellation());
    EXPECT_FALSE(standInProcessIsRunning(stopped.childPid)) << "the run returned before its child had ended";
}

TEST_F(CancellableProcessTest, AChildThatIgnoresTerminationIsKilledAndTheRunStillEndsCancelled)
{
    ScopedEnvironment hang("WHISPER_STAND_IN_HANG", "1");
    ScopedEnvironment stubborn("WHISPER_STAND_IN_IGNORE_SIGTERM", "1");
    const auto stopped = runStoppedAtLogLine(logPath, QStringLiteral("running"),
                                             [&](std::stop_token token) { return run(token); });
    ASSERT_TRUE(stopped.sawLine && stopped.childWasRunning);
    EXPECT_GE(stopped.millisecondsAfterStop, 4900);
    EXPECT_LT(stopped.millisecondsAfterStop, 9000);
    ASSERT_TRUE(stopped.result && !*stopped.result);
    EXPECT_TRUE(stopped.result->error().isCancellation());
    EXPECT_FALSE(standInProcessIsRunning(stopped.childPid));
}

TEST_F(CancellableProcessTest, AStatusArrivingAfterTheCancellationIsStillACancellation)
{
    // The child shrugs off the termination request and ends normally, with status 0, a moment later.
    ScopedEnvironment stubborn("WHISPER_STAND_IN_IGNORE_SIGTERM", "1");
    ScopedEnvironment sleep("WHISPER_STAND_IN_SLEEP_MS", "300");
    const auto stopped = runStoppedAtLogLine(logPath, QStringLiteral("sleeping"),
                                             [&](std::stop_token token) { return run(token); });
    ASSERT_TRUE(stopped.sawLine);
    EXPECT_TRUE(readStandInLog(logPath).contains(QStringLiteral("wrote json")));
    ASSERT_TRUE(stopped.result && !*stopped.result);
    EXPECT_TRUE(stopped.result->error().isCancellation());
}

TEST_F(CancellableProcessTest, TheChildInheritsTheEnvironmentOrGetsExactlyTheGivenOne)
{
    ScopedEnvironment backendPath("GGML_BACKEND_PATH", "/inherited/backends");
    ScopedEnvironment libraries("LD_LIBRARY_PATH", "/inherited/lib");
    ASSERT_EQ(run(), 0);
    QStringList lines = readStandInLog(logPath);
    EXPECT_TRUE(lines.contains(QStringLiteral("environment GGML_BACKEND_PATH=/inherited/backends")));
    EXPECT_TRUE(lines.contains(QStringLiteral("environment LD_LIBRARY_PATH=/inherited/lib")));

    QFile::remove(logPath);
    QProcessEnvironment only;
    only.insert(QStringLiteral("WHISPER_STAND_IN_LOG"), logPath);
    only.insert(QStringLiteral("GGML_BACKEND_DIR"), QStringLiteral("/given"));
    ASSERT_EQ(run({}, only), 0);
    lines = readStandInLog(logPath);
    EXPECT_TRUE(lines.contains(QStringLiteral("environment GGML_BACKEND_DIR=/given")));
    EXPECT_TRUE(lines.contains(QStringLiteral("environment GGML_BACKEND_PATH unset")));
    EXPECT_TRUE(lines.contains(QStringLiteral("environment LD_LIBRARY_PATH unset")));
}
