#include "TemporaryFolder.h"

#include "WhisperStandIn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class TemporaryFolderTest : public ::testing::Test {
protected:
    QTemporaryDir systemTemporary;
    ScopedEnvironment tmpdir{"TMPDIR", QFile::encodeName(systemTemporary.path())};
    QString expectedPath = systemTemporary.filePath(QStringLiteral("Quorvane-%1").arg(::getuid()));
};

} // namespace

TEST_F(TemporaryFolderTest, IsCreatedClosedToOthersAndReused)
{
    const Result<QString> folder = privateTemporaryFolder();
    ASSERT_TRUE(folder) << folder.error().message.toStdString();
    EXPECT_EQ(*folder, expectedPath);
    EXPECT_EQ(QFileInfo(*folder).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                    QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::Permissions());
    EXPECT_EQ(privateTemporaryFolder().value_or(QString()), *folder);
}

TEST_F(TemporaryFolderTest, RefusesAFolderOthersCouldReachOrALink)
{
    ASSERT_TRUE(QDir().mkdir(expectedPath));
    ASSERT_TRUE(QFile::setPermissions(expectedPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    const Result<QString> open = privateTemporaryFolder();
    ASSERT_FALSE(open);
    EXPECT_EQ(open.error().kind, Error::Kind::FileSystem);

    ASSERT_TRUE(QDir().rmdir(expectedPath));
    const QString elsewhere = systemTemporary.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, expectedPath));
    EXPECT_FALSE(privateTemporaryFolder());
}
