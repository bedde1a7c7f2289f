#include "services/CancellableProcess.h"

#include "MediaFixtures.h"
#include "WhisperStandIn.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

// The tests that wait out the grace period give the run this one, not the five seconds a real tool gets.
constexpr std::chrono::milliseconds shortTerminationGracePeriod{1000};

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

    // Without an environment the child inherits this process's, which is how the WHISPER_STAND_IN
    // variables set in a test reach it. Each call uses a new CancellableProcess, so its
    // lastErrorLines cannot be read afterwards.
    Result<qint32> run(std::stop_token token = {}, std::optional<QProcessEnvironment> environment = std::nullopt,
                       std::chrono::milliseconds gracePeriod = CancellableProcess::defaultTerminationGracePeriod)
    {
        return CancellableProcess(gracePeriod).run(whisperStandInPath(), validArguments(), environment, token);
    }

    // A shell script, ready to run.
    QString script(const QString &name, const QByteArray &body) const
    {
        const QString path = folder.filePath(name);
        // The interpreter line has to be the very first in the file, so the body follows it
        // directly.
        writeTextFile(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    // logPath is built from the folder and the log variable from logPath, so these three must stay
    // in this order.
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
        // The inner block ends this setting before the signal cases, which need a child that does
        // not exit with 3.
        ScopedEnvironment exit("WHISPER_STAND_IN_EXIT", "3");
        EXPECT_EQ(run(), 3);
    }
    for (int signalNumber : {SIGKILL, SIGTERM}) {
        ScopedEnvironment raise("WHISPER_STAND_IN_SIGNAL", QByteArray::number(signalNumber));
        // The number comes back plain: SIGKILL gives 9, not the 137 a shell would report.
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

    // The interpreter line is valid, so the missing execute permission is what keeps this file
    // from starting.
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
    // Two seconds is well below the default grace period of five, so the child ended at the
    // request and not by the kill.
    EXPECT_LT(stopped.millisecondsAfterStop, 2000);
    // The outer value says that the run returned at all, the inner one that it returned an error
    // instead of a status.
    ASSERT_TRUE(stopped.result && !*stopped.result);
    EXPECT_TRUE(stopped.result->error().isCancellation());
    EXPECT_FALSE(standInProcessIsRunning(stopped.childPid)) << "the run returned before its child had ended";
}

TEST_F(CancellableProcessTest, AChildThatIgnoresTerminationIsKilledAndTheRunStillEndsCancelled)
{
    ScopedEnvironment hang("WHISPER_STAND_IN_HANG", "1");
    ScopedEnvironment stubborn("WHISPER_STAND_IN_IGNORE_SIGTERM", "1");
    const auto stopped = runStoppedAtLogLine(logPath, QStringLiteral("running"), [&](std::stop_token token) {
        return run(token, std::nullopt, shortTerminationGracePeriod);
    });
    ASSERT_TRUE(stopped.sawLine && stopped.childWasRunning);
    // The child ignores the request, so the run cannot end before the grace period is over. With
    // 1000 ms the limits are 900 and 5000: a little slack for the clocks below, and plenty for a
    // slow machine above.
    EXPECT_GE(stopped.millisecondsAfterStop, shortTerminationGracePeriod.count() - 100);
    EXPECT_LT(stopped.millisecondsAfterStop, shortTerminationGracePeriod.count() + 4000);
    ASSERT_TRUE(stopped.result && !*stopped.result);
    EXPECT_TRUE(stopped.result->error().isCancellation());
    EXPECT_FALSE(standInProcessIsRunning(stopped.childPid));
}

TEST_F(CancellableProcessTest, AStatusArrivingAfterTheCancellationIsStillACancellation)
{
    // The child shrugs off the termination request and ends normally, with status 0, a moment later.
    ScopedEnvironment stubborn("WHISPER_STAND_IN_IGNORE_SIGTERM", "1");
    // 300 ms is far shorter than the grace period, so the child reaches its own end before it
    // would be killed.
    ScopedEnvironment sleep("WHISPER_STAND_IN_SLEEP_MS", "300");
    const auto stopped = runStoppedAtLogLine(logPath, QStringLiteral("sleeping"),
                                             [&](std::stop_token token) { return run(token); });
    ASSERT_TRUE(stopped.sawLine);
    // This line shows that the child carried on to its normal end after the request, so the error
    // below is not the result of a kill.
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

    // Lines left from the first run could otherwise satisfy the checks on the second.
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

TEST_F(CancellableProcessTest, CancellingStopsWhatTheChildStartedToo)
{
    // A wrapper that starts the real tool and waits for it; the wrapper itself ends at the polite request.
    struct Case {
        const char *tool;
        // Shell text placed before the tool's own commands; empty for a tool that keeps the
        // default handling of SIGTERM.
        QByteArray ignoresTermination;
        std::chrono::milliseconds gracePeriod;
        qint64 minimumMilliseconds;
        qint64 maximumMilliseconds;
    };
    const Case cases[] = {
        // Ended by the request, not by the kill at the end of the grace period (reaping the ended tool, which
        // is no longer our child, can take the system a moment).
        {"a tool that ends when asked", "", CancellableProcess::defaultTerminationGracePeriod, 0, 4500},
        {"a tool that ignores the request", "trap \"\" TERM; ", shortTerminationGracePeriod,
         shortTerminationGracePeriod.count() - 100, shortTerminationGracePeriod.count() + 4000},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.tool);
        // The file is removed so that the second case cannot pick up the pid of the first case's
        // tool.
        const QString pidFile = folder.filePath(QStringLiteral("tool.pid"));
        QFile::remove(pidFile);
        // The inner shell writes its own pid and then becomes sleep through exec, which keeps the
        // pid, so the file names the tool itself. An ignored signal stays ignored across exec, so
        // the trap also holds for sleep.
        const QString wrapper = script(QStringLiteral("wrapper"),
                                       "sh -c '" + testCase.ignoresTermination
                                           + "echo $$ > \"$1\"; exec sleep 600' tool \"$1\" &\nwait\n");

        std::stop_source stop;
        std::optional<Result<qint32>> result;
        // The run blocks until its child has ended, so it gets a thread of its own. The result is
        // read only after the join.
        std::thread worker([&] {
            result = CancellableProcess(testCase.gracePeriod).run(wrapper, {pidFile}, std::nullopt, stop.get_token());
        });
        QElapsedTimer timer;
        timer.start();
        qint64 toolPid = 0;
        // The file may not exist yet or may still be empty; both leave the pid at 0 and the loop
        // goes on, for ten seconds at most.
        while (toolPid == 0 && timer.elapsed() < 10000) {
            QFile file(pidFile);
            if (file.open(QIODevice::ReadOnly))
                toolPid = file.readAll().trimmed().toLongLong();
            if (toolPid == 0)
                QThread::msleep(10);
        }
        // Restarted here so that the time spent waiting for the tool to start does not count.
        timer.restart();
        stop.request_stop();
        worker.join();
        const qint64 elapsed = timer.elapsed();
        const bool toolEnded = toolPid > 0 && processHasEnded(toolPid);
        // A tool that survived would sleep on for ten minutes. It is ended before the assertions,
        // because a failing ASSERT leaves the function at once.
        if (toolPid > 0 && !toolEnded)
            ::kill(static_cast<pid_t>(toolPid), SIGKILL);

        ASSERT_GT(toolPid, 0) << "the wrapper never started its tool";
        EXPECT_TRUE(toolEnded) << "the wrapper's tool outlived the cancelled run";
        ASSERT_TRUE(result && !*result);
        EXPECT_TRUE(result->error().isCancellation());
        EXPECT_GE(elapsed, testCase.minimumMilliseconds);
        EXPECT_LT(elapsed, testCase.maximumMilliseconds);
    }
}

TEST_F(CancellableProcessTest, TheChildsOutputStaysOutOfOursAndOnlyTheEndOfItsErrorsIsKept)
{
    // Writes one line to standard output and 301 lines of text to standard error, with spaces
    // around the steps and an empty line at the end, then exits with 3.
    const QString tool = script(QStringLiteral("talkative"), "echo 'what was said in the meeting'\n"
                                                              "i=1\n"
                                                              "while [ $i -le 300 ]; do echo \"  step $i  \" >&2; i=$((i+1)); done\n"
                                                              "printf 'error: the last words\\n\\n' >&2\n"
                                                              "exit 3\n");
    CancellableProcess process;
    // Capturing has to begin before the run, so that whatever the child lets through to this
    // process's streams is caught.
    CapturedStandardStreams captured;
    const Result<qint32> status = process.run(tool, {}, std::nullopt, {});
    const QByteArray forwarded = captured.release();

    EXPECT_EQ(status, 3);
    EXPECT_EQ(forwarded, QByteArray()) << "the child wrote to this process's own streams";
    // Five lines are left, steps 297 to 300 and the last message, with the surrounding spaces and
    // the empty line gone.
    EXPECT_EQ(process.lastErrorLines(), QStringLiteral("step 297\nstep 298\nstep 299\nstep 300\nerror: the last words"));

    ASSERT_EQ(run(), 0);
    CancellableProcess quiet;
    ASSERT_EQ(quiet.run(script(QStringLiteral("quiet"), "exit 0\n"), {}, std::nullopt, {}), 0);
    // A child that wrote no errors leaves an empty text.
    EXPECT_EQ(quiet.lastErrorLines(), QString());
}
