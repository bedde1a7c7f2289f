#include "platform/TemporaryFolder.h"

#include "NativeTreeRemoval.h"
#include "WhisperStandIn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
    | QFile::WriteUser | QFile::ExeUser;
constexpr QFile::Permissions openToAll = ownerOnly | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

class TemporaryFolderTest : public ::testing::Test {
protected:
    QTemporaryDir systemTemporary;
    QTemporaryDir runtime;
    ScopedEnvironment tmpdir{"TMPDIR", QFile::encodeName(systemTemporary.path())};
    ScopedEnvironment runtimeDirectory{"XDG_RUNTIME_DIR", QFile::encodeName(runtime.path())};
};

} // namespace

TEST_F(TemporaryFolderTest, LivesInTheUsersRuntimeFolderClosedToOthersAndIsReused)
{
    const Result<QString> folder = privateTemporaryFolder();
    ASSERT_TRUE(folder) << folder.error().message.toStdString();
    EXPECT_EQ(*folder, runtime.filePath(QStringLiteral("Quorvane")));
    EXPECT_EQ(QFileInfo(*folder).permissions() & ~ownerOnly, QFile::Permissions());
    EXPECT_EQ(privateTemporaryFolder().value_or(QString()), *folder);

    // One that someone opened up or replaced with a link is not used.
    ASSERT_TRUE(QFile::setPermissions(*folder, openToAll));
    EXPECT_FALSE(privateTemporaryFolder());
    ASSERT_TRUE(QDir().rmdir(*folder));
    ASSERT_TRUE(QFile::link(systemTemporary.path(), *folder));
    const Result<QString> linked = privateTemporaryFolder();
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error().kind, Error::Kind::FileSystem);
}

// Without a runtime folder of the user's own, the folder is one made afresh in the shared temporary folder, so a
// name another user made there first can neither block it nor be used in its place.
TEST_F(TemporaryFolderTest, WithoutAPrivateRuntimeFolderAFreshFolderIsMadeWhatEverOthersLeftThere)
{
    for (const QFile::Permissions runtimeAccess : {openToAll, ownerOnly}) {
        SCOPED_TRACE(runtimeAccess == openToAll ? "runtime folder open to others" : "no runtime folder");
        ASSERT_TRUE(QFile::setPermissions(runtime.path(), runtimeAccess));
        const ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", runtimeAccess == openToAll ? QFile::encodeName(runtime.path())
                                                                                        : QByteArray());
        const QString claimed = systemTemporary.filePath(QStringLiteral("Quorvane-%1").arg(::getuid()));
        QDir().mkdir(claimed);
        ASSERT_TRUE(QFile::setPermissions(claimed, openToAll));

        const Result<QString> folder = privateTemporaryFolder();
        ASSERT_TRUE(folder) << folder.error().message.toStdString();
        EXPECT_EQ(QFileInfo(*folder).absolutePath(), QFileInfo(systemTemporary.path()).absoluteFilePath());
        EXPECT_NE(*folder, claimed);
        EXPECT_TRUE(QFileInfo(*folder).fileName().startsWith(QLatin1String("Quorvane-")));
        EXPECT_EQ(QFileInfo(*folder).permissions() & ~ownerOnly, QFile::Permissions());
        EXPECT_EQ(privateTemporaryFolder().value_or(QString()), *folder);
    }
}

// A runtime or system temporary folder whose name is not UTF-8 is the one used, byte for byte, under a name that
// Qt's file classes and child programs (the whisper tool, ffmpeg) reach it by: a file written there by name is read
// back by a child, and lies in the folder the environment names.
TEST_F(TemporaryFolderTest, AFolderNamedOutsideUtf8IsUsedAsTheEnvironmentNamesIt)
{
    const QByteArray latin1 = QFile::encodeName(systemTemporary.path()) + "/Ren\xe9\xff";
    ASSERT_EQ(::mkdir(latin1.constData(), 0700), 0);
    const NativeTreeRemoval removal(pathFromNative(latin1));
    for (const bool asRuntime : {true, false}) {
        SCOPED_TRACE(asRuntime ? "runtime folder" : "system temporary folder");
        const ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", asRuntime ? latin1 : QByteArray());
        const ScopedEnvironment systemFolder("TMPDIR", latin1);
        const Result<QString> folder = privateTemporaryFolder();
        ASSERT_TRUE(folder) << folder.error().message.toStdString();

        QFile probe(QDir(*folder).filePath(QStringLiteral("probe.txt")));
        ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
        ASSERT_EQ(probe.write("reached"), 7);
        probe.close();
        QProcess reader;
        reader.start(QStringLiteral("cat"), {probe.fileName()});
        ASSERT_TRUE(reader.waitForFinished(10000));
        EXPECT_EQ(reader.readAllStandardOutput(), QByteArray("reached"));

        // The runtime folder's own "Quorvane", or a fresh one below the system's.
        const QByteArray within =
            latin1 + '/' + (asRuntime ? QByteArray("Quorvane") : QFile::encodeName(QFileInfo(*folder).fileName()));
        struct stat status {};
        EXPECT_EQ(::stat((within + "/probe.txt").constData(), &status), 0) << within.toStdString();
        ASSERT_TRUE(probe.remove());
    }
}
