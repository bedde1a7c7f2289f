/*
 * Tests a cache that keeps media durations in a JSON file, each under its file's path and checked
 * against that file's size, modification time and identity. Durations are asked for through a
 * helper whose reader counts its calls, so the count tells a cached answer from a fresh read. A
 * second cache over the same temporary folder plays a later launch: it knows what an earlier one
 * saved, so save() has to run before it is made.
 */
#include "MediaFixtures.h"
#include "TranscriptBuilders.h"
#include "platform/FileIdentity.h"
#include "services/MediaDurationCache.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A cache over a folder of its own, and media files beside it whose durations a counting reader "reads".
class MediaDurationCacheTest : public ::testing::Test {
protected:
    // A fatal failure here makes Google Test skip the test body, so no test goes on with a folder
    // that could not be created.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString path(const QString &name) const { return m_folder.filePath(name); }
    QString cacheFile() const { return path(MediaDurationCache::fileName); }
    // A cache as a later launch makes it, reading what an earlier one saved.
    MediaDurationCache launch() const { return MediaDurationCache(m_folder.path()); }

    // The duration as the cache gives it; `reads` counts the files it had to read for it.
    std::optional<double> duration(MediaDurationCache &cache, const QString &name, std::optional<double> read = 12.5)
    {
        // The callback ignores the path and returns `read`, so the media files can hold plain
        // text. Passing another value in a later call shows whether the answer was cached.
        return cache.durationSeconds(path(name), [&](const QString &) {
            ++reads;
            return read;
        });
    }

    // Parses the file without going through the cache. A file that cannot be opened, or that has
    // no "files" object, gives an empty object, just like a cache without entries.
    QJsonObject savedFiles() const
    {
        QFile file(cacheFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("files")).toObject();
    }

    QTemporaryDir m_folder;
    // Counts over all the caches of one test until the test sets it back to 0.
    int reads = 0;
};

TEST_F(MediaDurationCacheTest, AFileIsReadOnceForEachOfItsVersions)
{
    writeTextFile(path(QStringLiteral("a.m4a")), "first media");
    {
        // The scope ends this cache before the next one is made, so what `later` knows can only
        // come from the file.
        MediaDurationCache cache = launch();
        EXPECT_EQ(duration(cache, QStringLiteral("a.m4a")), 12.5);
        EXPECT_EQ(duration(cache, QStringLiteral("a.m4a")), 12.5);
        EXPECT_EQ(reads, 1);
        cache.save();
    }
    MediaDurationCache later = launch();
    // The reader would answer 99 here, so 12.5 must be the saved value.
    EXPECT_EQ(duration(later, QStringLiteral("a.m4a"), 99), 12.5) << "a later launch reads the file again";
    EXPECT_EQ(reads, 1);

    // Written over in place: the same file, the same size, another time.
    writeTextFile(path(QStringLiteral("a.m4a")), "other media");
    // Both texts are 11 bytes long, so the size gives nothing away. Five seconds ahead keeps the
    // times apart even where a file system stores them coarsely.
    ASSERT_TRUE(setModificationTime(path(QStringLiteral("a.m4a")), QDateTime::currentDateTimeUtc().addSecs(5)));
    EXPECT_EQ(duration(later, QStringLiteral("a.m4a"), 30), 30);
    EXPECT_EQ(reads, 2);

    // Replaced by another file of the same size and time: only its identity tells them apart.
    const QDateTime time = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    // A new time alone makes a new version: this is the third read, and it leaves an entry with
    // exactly the time the copy will get.
    ASSERT_TRUE(setModificationTime(path(QStringLiteral("a.m4a")), time));
    EXPECT_EQ(duration(later, QStringLiteral("a.m4a"), 40), 40);
    writeTextFile(path(QStringLiteral("copy")), "third media");
    ASSERT_TRUE(setModificationTime(path(QStringLiteral("copy")), time));
    // QFile::rename does not replace an existing file, so the old one goes first. The copy was
    // made while it still existed, so the two cannot have the same identity.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("a.m4a"))));
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("copy")), path(QStringLiteral("a.m4a"))));
    EXPECT_EQ(duration(later, QStringLiteral("a.m4a"), 50), 50);
    EXPECT_EQ(reads, 4);
}

TEST_F(MediaDurationCacheTest, AFileWithoutADurationIsNotReadAgain)
{
    writeTextFile(path(QStringLiteral("broken.m4a")), "no media at all");
    {
        MediaDurationCache cache = launch();
        EXPECT_EQ(duration(cache, QStringLiteral("broken.m4a"), std::nullopt), std::nullopt);
        cache.save();
    }
    MediaDurationCache later = launch();
    // The reader would now give 12.5. No value, with the count still at 1, shows that the failed
    // read was itself saved and loaded.
    EXPECT_EQ(duration(later, QStringLiteral("broken.m4a")), std::nullopt);
    EXPECT_EQ(reads, 1);
}

TEST_F(MediaDurationCacheTest, AFileThatCannotBeExaminedIsReadEachTimeAndNeverKept)
{
    MediaDurationCache cache = launch();
    // This file is never created, so there is no version to check an entry against; the reader's
    // answer is still passed on.
    EXPECT_EQ(duration(cache, QStringLiteral("missing.m4a")), 12.5);
    EXPECT_EQ(duration(cache, QStringLiteral("missing.m4a")), 12.5);
    EXPECT_EQ(reads, 2);
    cache.save();
    EXPECT_FALSE(QFile::exists(cacheFile())) << "nothing was recorded, so nothing is written";
}

// Whatever lies in the file, the cache reads every media file it cannot vouch for, and its next save leaves a
// file that a later launch can use.
TEST_F(MediaDurationCacheTest, ADamagedFileIsIgnoredAndReplaced)
{
    writeTextFile(path(QStringLiteral("good.m4a")), "good media");
    writeTextFile(path(QStringLiteral("odd.m4a")), "odd media");
    // The entries below are built from the file's real version, so that in each case the damage is
    // the one reason to refuse them.
    const std::optional<FileVersion> good = fileVersion(path(QStringLiteral("good.m4a")));
    ASSERT_TRUE(good);
    // Seconds, a dot, then nanoseconds filled up with zeros to nine digits: 5 seconds and 42
    // nanoseconds give "5.000000042".
    const QString modified = QStringLiteral("%1.%2").arg(good->modifiedSeconds).arg(good->modifiedNanoseconds, 9, 10,
                                                                                      QLatin1Char('0'));
    const auto entry = [&](const QString &name, const QJsonObject &fields) {
        return QJsonObject{{QStringLiteral("schemaVersion"), 1},
                           {QStringLiteral("files"), QJsonObject{{path(name), fields}}}};
    };
    // The stored 7 differs from the reader's 12.5, so the duration shows which of them answered.
    const QJsonObject goodFields{{QStringLiteral("byteCount"), good->byteCount},
                                 {QStringLiteral("identity"), good->identity},
                                 {QStringLiteral("modified"), modified},
                                 {QStringLiteral("durationSeconds"), 7}};
    // The good entry with one of its fields spoilt.
    const auto withField = [&](const QString &key, const QJsonValue &value) {
        // Works on a copy, and insert() replaces the value of a key that exists, so one field is
        // wrong and the others still match.
        QJsonObject fields = goodFields;
        fields.insert(key, value);
        return QJsonDocument(entry(QStringLiteral("good.m4a"), fields)).toJson();
    };
    QJsonObject mixed = entry(QStringLiteral("good.m4a"), goodFields);
    // value() returns a copy, so the extended object has to be put back under "files" below.
    QJsonObject files = mixed.value(QStringLiteral("files")).toObject();
    files.insert(path(QStringLiteral("odd.m4a")), QJsonObject{{QStringLiteral("byteCount"), QStringLiteral("many")}});
    mixed.insert(QStringLiteral("files"), files);

    const struct {
        const char *name;
        // A QByteArray carries its length; the first case begins with a null byte, where a C
        // string would end.
        QByteArray contents;
        // Whether the good file's entry survives the damage.
        bool keepsGoodEntry;
    } cases[] = {
        {"bytes that are no JSON", QByteArray("\x00\xff{\"schemaV", 11), false},
        {"an empty file", QByteArray(), false},
        {"a list", "[1, 2]", false},
        {"another schema", QJsonDocument(QJsonObject{{QStringLiteral("schemaVersion"), 2}}).toJson(), false},
        {"files that are no object", R"({"schemaVersion": 1, "files": []})", false},
        {"a time that is no text", withField(QStringLiteral("modified"), 5), false},
        {"a time past its last nanosecond", withField(QStringLiteral("modified"), QStringLiteral("1.1000000000")), false},
        {"a duration below zero", withField(QStringLiteral("durationSeconds"), -3), false},
        {"one bad entry beside a good one", QJsonDocument(mixed).toJson(), true},
    };
    for (const auto &damage : cases) {
        SCOPED_TRACE(damage.name);
        writeTextFile(cacheFile(), damage.contents);
        reads = 0;
        {
            MediaDurationCache cache = launch();
            EXPECT_EQ(duration(cache, QStringLiteral("good.m4a")), damage.keepsGoodEntry ? 7 : 12.5);
            EXPECT_EQ(duration(cache, QStringLiteral("odd.m4a")), 12.5);
            // With the good entry kept, only odd.m4a is read; otherwise both files are.
            EXPECT_EQ(reads, damage.keepsGoodEntry ? 1 : 2);
            cache.save();
        }
        MediaDurationCache later = launch();
        // Starts again from 0 so that the check below counts the later launch alone.
        reads = 0;
        duration(later, QStringLiteral("good.m4a"));
        duration(later, QStringLiteral("odd.m4a"));
        EXPECT_EQ(reads, 0) << "the save replaced the damaged file";
    }
}

TEST_F(MediaDurationCacheTest, ASaveLeavesOutGoneFilesAndWritesOnlyWhatChanged)
{
    for (const char *name : {"kept.m4a", "removed.m4a", "changed.m4a"})
        writeTextFile(path(QLatin1String(name)), name);
    {
        MediaDurationCache cache = launch();
        for (const char *name : {"kept.m4a", "removed.m4a", "changed.m4a"})
            duration(cache, QLatin1String(name));
        cache.save();
    }
    ASSERT_EQ(savedFiles().size(), 3);
    // Writing the same bytes again would still change the cache file's time or identity, so
    // comparing versions shows whether save() wrote at all.
    const std::optional<FileVersion> written = fileVersion(cacheFile());

    MediaDurationCache later = launch();
    duration(later, QStringLiteral("kept.m4a"));
    later.save();
    EXPECT_EQ(fileVersion(cacheFile()), written) << "nothing new was recorded";

    ASSERT_TRUE(QFile::remove(path(QStringLiteral("removed.m4a"))));
    writeTextFile(path(QStringLiteral("changed.m4a")), "changed since, and longer");
    writeTextFile(path(QStringLiteral("new.m4a")), "new");
    // A duration not yet known gives the cache something to record, so the following save has a
    // reason to write.
    duration(later, QStringLiteral("new.m4a"));
    later.save();
    const QJsonObject files = savedFiles();
    // changed.m4a still exists, but it grew from 11 to 25 bytes and was not asked for again, so
    // its old entry is dropped too.
    EXPECT_EQ(files.keys(), (QStringList{path(QStringLiteral("kept.m4a")), path(QStringLiteral("new.m4a"))}));
}

} // namespace
