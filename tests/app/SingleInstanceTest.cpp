#include "EventLoopWaiting.h"
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <sys/time.h>

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return archive.filePath(name); }

    QTemporaryDir archive;
};

// A later launch asking the running one of the archive to come to the front, from a thread of its own, as from a
// process of its own, while this thread serves the running one; whether it was answered.
bool activatedByALaterLaunch(const QString &folder, int timeoutMilliseconds = 10000)
{
    std::future<bool> activated = std::async(std::launch::async, [&folder, timeoutMilliseconds] {
        return SingleInstance(folder).activateRunningInstance(timeoutMilliseconds);
    });
    waitUntil([&] { return activated.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
              timeoutMilliseconds + 5000);
    return activated.get();
}

TEST_F(SingleInstanceTest, TheFirstLaunchRunsAndALaterOneOnlyBringsItToTheFront)
{
    SingleInstance running(archive.path());
    ASSERT_TRUE(running.claim());
    QSignalSpy activations(&running, &SingleInstance::activationRequested);

    SingleInstance later(archive.path());
    EXPECT_FALSE(later.claim());
    EXPECT_TRUE(activatedByALaterLaunch(archive.path()));
    EXPECT_EQ(activations.size(), 1);
}

TEST_F(SingleInstanceTest, ARunningInstanceKeepsItsLockHoweverOldItIs)
{
    SingleInstance running(archive.path());
    ASSERT_TRUE(running.claim());
    // An hour-old lock: a lock of a process that still runs is never stale.
    const timeval hourAgo{.tv_sec = time(nullptr) - 3600, .tv_usec = 0};
    const timeval times[2] = {hourAgo, hourAgo};
    ASSERT_EQ(utimes(QFile::encodeName(path(QStringLiteral(".quorvane.lock"))).constData(), times), 0);

    SingleInstance later(archive.path());
    EXPECT_FALSE(later.claim());
}

TEST_F(SingleInstanceTest, WhatAnEndedProcessLeftBehindIsTakenOver)
{
    // The lock of a process that no longer exists.
    QFile lock(path(QStringLiteral(".quorvane.lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("2147483000\nquorvane\n" + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n');
    lock.close();

    SingleInstance relaunched(archive.path());
    ASSERT_TRUE(relaunched.claim());
    QSignalSpy activations(&relaunched, &SingleInstance::activationRequested);
    EXPECT_TRUE(activatedByALaterLaunch(archive.path()));
    EXPECT_EQ(activations.size(), 1);
}

TEST_F(SingleInstanceTest, OnlyTheActivationRequestIsHeard)
{
    SingleInstance running(archive.path());
    ASSERT_TRUE(running.claim());
    QSignalSpy activations(&running, &SingleInstance::activationRequested);

    for (const QByteArray &message : {QByteArray("open /etc/passwd\n"), QByteArray(200, 'a'), QByteArray("activate")}) {
        QLocalSocket peer;
        peer.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        peer.connectToServer(running.socketName());
        ASSERT_TRUE(peer.waitForConnected(5000));
        peer.write(message);
        ASSERT_TRUE(peer.waitForBytesWritten(5000));
        peer.disconnectFromServer();
    }
    // A true request after them is heard after them: it is the only one heard.
    EXPECT_TRUE(activatedByALaterLaunch(archive.path()));
    ASSERT_TRUE(waitForQueuedEvents());
    EXPECT_EQ(activations.size(), 1);
}

// Each archive has its own running instance, and a later launch reaches the one of its own archive.
TEST_F(SingleInstanceTest, AnotherArchiveRunsBesideAndIsAskedOnItsOwn)
{
    SingleInstance running(archive.path());
    ASSERT_TRUE(running.claim());
    QSignalSpy activations(&running, &SingleInstance::activationRequested);

    QTemporaryDir otherArchive;
    SingleInstance beside(otherArchive.path());
    ASSERT_TRUE(beside.claim());
    QSignalSpy besideActivations(&beside, &SingleInstance::activationRequested);
    EXPECT_TRUE(activatedByALaterLaunch(otherArchive.path()));
    EXPECT_EQ(besideActivations.size(), 1);
    ASSERT_TRUE(waitForQueuedEvents());
    EXPECT_TRUE(activations.isEmpty());
}

// A running process whose loop no longer runs (stuck as it ended, or stopped) still takes the connection, as the
// system queues it, but never answers: the later launch is not reached, and can name the process to end.
TEST_F(SingleInstanceTest, ARunningInstanceThatNoLongerServesIsNotTakenForReached)
{
    SingleInstance running(archive.path());
    ASSERT_TRUE(running.claim());
    QElapsedTimer asking;
    asking.start();
    // Asked from this thread, which serves the running one only once the asking is over.
    SingleInstance later(archive.path());
    EXPECT_FALSE(later.activateRunningInstance(500));
    EXPECT_GE(asking.elapsed(), 500);
    EXPECT_LT(asking.elapsed(), 5000);
    EXPECT_EQ(later.runningProcessID(), QCoreApplication::applicationPid());
}

TEST_F(SingleInstanceTest, WithNobodyRunningTheActivationGivesUp)
{
    SingleInstance alone(archive.path());
    EXPECT_FALSE(alone.activateRunningInstance(300));
}

} // namespace
