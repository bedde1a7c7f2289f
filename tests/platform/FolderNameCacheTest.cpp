#include "QStringPrinting.h"
#include "platform/FolderNameCache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <sys/stat.h>
#include <utility>

namespace {

bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Moves the clock on until the folder's last change is older than any file system's clock can blur with the
// next one, so that a listing of it is kept: the case in which a kept listing could be wrongly trusted.
void settle(const QString &folder, qint64 &clock)
{
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
    clock = std::max(clock, qint64(status.st_ctim.tv_sec) + 3);
}

// Until the kernel's clock for file changes has moved past the folder's last change, so that the next change
// gets a stamp of its own: a moment at most, against the seconds a settled listing is kept over.
void waitForTheNextStamp(const QString &folder, const QString &probe)
{
    struct stat folderStatus {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &folderStatus), 0);
    struct stat probeStatus {};
    do {
        ASSERT_TRUE(touch(probe));
        ASSERT_EQ(::stat(QFile::encodeName(probe).constData(), &probeStatus), 0);
    } while (std::pair(probeStatus.st_ctim.tv_sec, probeStatus.st_ctim.tv_nsec)
             <= std::pair(folderStatus.st_ctim.tv_sec, folderStatus.st_ctim.tv_nsec));
}

// Every way the entries of a settled, already listed folder can change is seen by the next listing.
TEST(FolderNameCache, EachChangeToAKeptFolderIsListedAnew)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("Transcripts"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(touch(folder + QStringLiteral("/first.json")));
    ASSERT_TRUE(touch(folder + QStringLiteral("/second.json")));
    ASSERT_TRUE(touch(folder + QStringLiteral("/.hidden")));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("gone.json")), folder + QStringLiteral("/link.json")));
    qint64 clock = 0;
    FolderNameCache cache([&] { return clock; });

    struct Step {
        const char *change;
        std::function<bool()> make;
        QSet<QString> names;
        // Those that a listing cannot promise lead somewhere.
        QSet<QString> unsureNames;
    };
    const QList<Step> steps = {
        {"none", [] { return true; },
         {QStringLiteral("first.json"), QStringLiteral("second.json"), QStringLiteral(".hidden"),
          QStringLiteral("link.json")},
         {QStringLiteral("link.json")}},
        {"files added, renamed and removed",
         [&] {
             return touch(folder + QStringLiteral("/third.json"))
                 && QFile::rename(folder + QStringLiteral("/second.json"), folder + QStringLiteral("/renamed.json"))
                 && QFile::remove(folder + QStringLiteral("/first.json"));
         },
         {QStringLiteral("renamed.json"), QStringLiteral("third.json"), QStringLiteral(".hidden"),
          QStringLiteral("link.json")},
         {QStringLiteral("link.json")}},
        {"the folder replaced by another of its name",
         [&] {
             const QString other = root.filePath(QStringLiteral("Other"));
             return QDir().mkpath(other) && touch(other + QStringLiteral("/fourth.json"))
                 && QDir(folder).removeRecursively() && QFile::rename(other, folder);
         },
         {QStringLiteral("fourth.json")},
         {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.change);
        waitForTheNextStamp(folder, root.filePath(QStringLiteral("probe")));
        clock = std::time(nullptr);
        ASSERT_TRUE(step.make());
        // Listed once when it changes, and again once settled: the second listing is the one that is kept.
        const Result<FolderEntryNames> changed = cache.entryNames(folder);
        ASSERT_TRUE(changed);
        EXPECT_EQ(changed->names, step.names);
        EXPECT_EQ(changed->unsureNames, step.unsureNames);
        settle(folder, clock);
        const Result<FolderEntryNames> settled = cache.entryNames(folder);
        ASSERT_TRUE(settled);
        EXPECT_EQ(settled->names, step.names);
        EXPECT_EQ(settled->unsureNames, step.unsureNames);
    }

    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_FALSE(cache.entryNames(folder));
}

} // namespace
