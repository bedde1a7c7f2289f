#include "QStringPrinting.h"
#include "UnprivilegedFileAccess.h"
#include "platform/FileContents.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <sys/stat.h>

namespace {

QString reason(int errorCode)
{
    return QString::fromLocal8Bit(std::strerror(errorCode));
}

} // namespace

// A folder that cannot be made or reached is told as the file system tells it: a folder that is there but closed
// to the user is not said to be missing, and a file in a folder's place is named for what it is.
TEST(FolderCreation, AFolderThatCannotBeUsedIsToldInTheFileSystemsOwnWords)
{
    const struct {
        const char *name;
        // Readies the archive below the root; the folder asked for is "Quorvane/Transcripts".
        std::function<void(const QString &archive)> arrange;
        QString expected;
    } cases[] = {
        {"the archive closed to everyone (mode 000), its folder there",
         [](const QString &archive) {
             QDir().mkpath(archive + QStringLiteral("/Transcripts"));
             ::chmod(QFile::encodeName(archive).constData(), 0);
         },
         QStringLiteral("could not be opened: ") + reason(EACCES)},
        {"the archive read-only (mode 500), its folder missing",
         [](const QString &archive) {
             QDir().mkpath(archive);
             ::chmod(QFile::encodeName(archive).constData(), 0500);
         },
         QStringLiteral("could not be created: ") + reason(EACCES)},
        {"a file where the archive's folder should be",
         [](const QString &archive) {
             QFile file(archive);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         QStringLiteral("could not be opened: ") + reason(ENOTDIR)},
        {"a file where the folder itself should be",
         [](const QString &archive) {
             QDir().mkpath(archive);
             QFile file(archive + QStringLiteral("/Transcripts"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         QStringLiteral("could not be created: ") + reason(EEXIST)},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        QTemporaryDir root;
        const QString archive = root.filePath(QStringLiteral("Quorvane"));
        const QString folder = archive + QStringLiteral("/Transcripts");
        test.arrange(archive);
        {
            const UnprivilegedFileAccess user(root.path());
            const VoidResult ensured = ensureFolder(folder);
            ASSERT_FALSE(ensured);
            EXPECT_EQ(ensured.error().message, QStringLiteral("The folder “%1” %2").arg(folder, test.expected));
        }
        ::chmod(QFile::encodeName(archive).constData(), 0700);
    }
}
