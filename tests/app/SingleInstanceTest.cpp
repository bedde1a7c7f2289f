#include "EventLoopWaiting.h"
#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/time.h>

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return runtime.filePath(name); }

    QTemporaryDir runtime;
};

TEST_F(SingleInstanceTest, TheFirstLaunchRunsAndALaterOneOnlyBringsItToTheFront)
{
    SingleInstance running(runtime.path());
    ASSERT_TRUE(running.claim());
    QSignalSpy activations(&running, &SingleInstance::activationRequested);

    SingleInstance later(runtime.path());
    EXPECT_FALSE(later.claim());
    EXPECT_TRUE(later.activateRunningInstance());
    ASSERT_TRUE(activations.wait(5000));
    EXPECT_EQ(activations.size(), 1);
}

TEST_F(SingleInstanceTest, ARunningInstanceKeepsItsLockHoweverOldItIs)
{
    SingleInstance running(runtime.path());
    ASSERT_TRUE(running.claim());
    // An hour-old lock: a lock of a process that still runs is never stale.
    const timeval hourAgo{.tv_sec = time(nullptr) - 3600, .tv_usec = 0};
    const timeval times[2] = {hourAgo, hourAgo};
    ASSERT_EQ(utimes(QFile::encodeName(path(QStringLiteral("quorvane.lock"))).constData(), times), 0);

    SingleInstance later(runtime.path());
    EXPECT_FALSE(later.claim());
}

TEST_F(SingleInstanceTest, WhatAnEndedProcessLeftBehindIsTakenOver)
{
    // The lock of a process that no longer exists, and its socket file.
    QFile lock(path(QStringLiteral("quorvane.lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("2147483000\nquorvane\n" + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n');
    lock.close();
    QFile leftSocket(path(QStringLiteral("quorvane.socket")));
    ASSERT_TRUE(leftSocket.open(QIODevice::WriteOnly));
    leftSocket.close();

    SingleInstance relaunched(runtime.path());
    ASSERT_TRUE(relaunched.claim());
    QSignalSpy activations(&relaunched, &SingleInstance::activationRequested);
    EXPECT_TRUE(SingleInstance(runtime.path()).activateRunningInstance());
    EXPECT_TRUE(activations.wait(5000));
}

TEST_F(SingleInstanceTest, OnlyTheActivationRequestIsHeard)
{
    SingleInstance running(runtime.path());
    ASSERT_TRUE(running.claim());
    QSignalSpy activations(&running, &SingleInstance::activationRequested);

    for (const QByteArray &message : {QByteArray("open /etc/passwd\n"), QByteArray(200, 'a'), QByteArray("activate")}) {
        QLocalSocket peer;
        peer.connectToServer(path(QStringLiteral("quorvane.socket")));
        ASSERT_TRUE(peer.waitForConnected(5000));
        peer.write(message);
        ASSERT_TRUE(peer.waitForBytesWritten(5000));
        peer.disconnectFromServer();
    }
    // A true request after them is heard after them: it is the only one heard.
    EXPECT_TRUE(SingleInstance(runtime.path()).activateRunningInstance());
    ASSERT_TRUE(activations.wait(5000));
    ASSERT_TRUE(waitForQueuedEvents());
    EXPECT_EQ(activations.size(), 1);
}

TEST_F(SingleInstanceTest, WithNobodyRunningTheActivationGivesUp)
{
    SingleInstance alone(runtime.path());
    EXPECT_FALSE(alone.activateRunningInstance(300));
}

} // namespace
