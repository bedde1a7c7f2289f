#include "StoreWriters.h"
#include "platform/FileContents.h"
#include "services/AutoTranscriptionQueueStore.h"
#include "services/PersonStore.h"
#include "services/RecordingIndexStore.h"
#include "services/TranscriptStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <latch>
#include <random>
#include <thread>

#include <sys/resource.h>

namespace {

constexpr int changesPerWriter = 100;

// Two writers racing on one store of an archive folder, with what the folder must hold once both are done.
struct Race {
    const char *name;
    // The store_writer arguments of each writer, after the folder and the count.
    QStringList firstWriter;
    QStringList secondWriter;
    std::function<void(const QString &folder)> checkFolder;
};

int runWriter(const QString &folder, const QStringList &writer)
{
    const QString &kind = writer.at(0);
    const QString tag = writer.value(1);
    if (kind == u"people")
        return createPeople(folder, changesPerWriter, tag);
    if (kind == u"statuses")
        return storeRecordingStatuses(folder, changesPerWriter, tag);
    if (kind == u"save-queue")
        return saveGrowingQueue(folder, changesPerWriter);
    return loadQueue(folder, changesPerWriter);
}

QList<Race> races()
{
    return {
        {"people", {QStringLiteral("people"), QStringLiteral("First")}, {QStringLiteral("people"), QStringLiteral("Second")},
         [](const QString &folder) {
             PersonStore store(folder);
             EXPECT_EQ(store.activePeople(QString()).value_or(QList<Person>()).size(), 2 * changesPerWriter);
             EXPECT_EQ(store.activePeople(QStringLiteral("second")).value_or(QList<Person>()).size(), changesPerWriter);
         }},
        {"recording index", {QStringLiteral("statuses"), QStringLiteral("first")}, {QStringLiteral("statuses"), QStringLiteral("second")},
         [](const QString &folder) {
             const QJsonObject index =
                 QJsonDocument::fromJson(readFileContents(folder + QStringLiteral("/RecordingIndex.json")).value_or(QByteArray()))
                     .object();
             EXPECT_EQ(index.size(), 2 * changesPerWriter);
         }},
        // Every load puts the item in progress back and rewrites the file, while the other writer saves.
        {"queue", {QStringLiteral("save-queue")}, {QStringLiteral("load-queue")},
         [](const QString &folder) {
             const Result<AutoTranscriptionQueueSnapshot> queue = AutoTranscriptionQueueStore(folder).load();
             ASSERT_TRUE(queue);
             EXPECT_EQ(queue->items.size(), changesPerWriter + 1);
         }},
    };
}

} // namespace

// Each thread makes its own stores for the folder, as the watcher, the queue runner and the view model do.
TEST(StoreConcurrency, TwoThreadsWithStoresOfTheirOwnLoseNoChange)
{
    for (const Race &race : races()) {
        SCOPED_TRACE(race.name);
        QTemporaryDir folder;
        std::latch start(2);
        int failures[2] = {-1, -1};
        auto write = [&](int writer, const QStringList &arguments) {
            start.arrive_and_wait();
            failures[writer] = runWriter(folder.path(), arguments);
        };
        std::thread first(write, 0, race.firstWriter);
        std::thread second(write, 1, race.secondWriter);
        first.join();
        second.join();
        EXPECT_EQ(failures[0], 0);
        EXPECT_EQ(failures[1], 0);
        race.checkFolder(folder.path());
    }
}

// A second instance of the application, or a script, writes the same archive folder.
TEST(StoreConcurrency, TwoProcessesLoseNoChange)
{
    for (const Race &race : races()) {
        SCOPED_TRACE(race.name);
        QTemporaryDir folder;
        QProcess writers[2];
        const QStringList arguments[2] = {race.firstWriter, race.secondWriter};
        for (int writer = 0; writer < 2; ++writer) {
            writers[writer].setProcessChannelMode(QProcess::ForwardedChannels);
            writers[writer].start(QStringLiteral(STORE_WRITER_PATH),
                                  QStringList{arguments[writer].at(0), folder.path(), QString::number(changesPerWriter)}
                                      + arguments[writer].sliced(1));
        }
        for (QProcess &writer : writers) {
            ASSERT_TRUE(writer.waitForFinished(120'000));
            EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(writer.exitCode(), 0);
        }
        race.checkFolder(folder.path());
    }
}

// A writer killed at any moment, on a file system with room for only a few kilobytes more, leaves each store
// whole: what the last completed write stored, never less and never torn.
TEST(StoreConcurrency, WritersKilledAtRandomOnANearlyFullDiskLeaveEveryStoreWhole)
{
    struct Store {
        const char *name;
        QStringList writer;
        // How many records the folder's store holds; none when it cannot be read.
        std::function<std::optional<qsizetype>(const QString &folder)> records;
        // Whether each run adds to what earlier runs stored (the queue's writer saves a queue of its own).
        bool adds = true;
    };
    const Store stores[] = {
        {"people", {QStringLiteral("people")},
         [](const QString &folder) -> std::optional<qsizetype> {
             const Result<QList<Person>> people = PersonStore(folder).activePeople(QString());
             return people ? std::optional(people->size()) : std::nullopt;
         }},
        {"recording index", {QStringLiteral("statuses")},
         [](const QString &folder) -> std::optional<qsizetype> {
             const Result<RecordingIndex> index = TranscriptStore(folder).recordingIndex().loadRecordingIndex();
             return index ? std::optional(index->size()) : std::nullopt;
         }},
        {"queue", {QStringLiteral("save-queue")},
         [](const QString &folder) -> std::optional<qsizetype> {
             const Result<AutoTranscriptionQueueSnapshot> queue = AutoTranscriptionQueueStore(folder).load();
             return queue ? std::optional(queue->items.size()) : std::nullopt;
         },
         false},
    };
    constexpr rlim_t roomLeft = 6 * 1024;
    std::mt19937 random(20261215);
    for (const Store &store : stores) {
        SCOPED_TRACE(store.name);
        QTemporaryDir folder;
        qsizetype stored = 0;
        for (int kill = 1; kill <= 40; ++kill) {
            QProcess writer;
            writer.setChildProcessModifier([] {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{roomLeft, roomLeft};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
            writer.start(QStringLiteral(STORE_WRITER_PATH),
                         QStringList{store.writer.at(0), folder.path(), QStringLiteral("1000"),
                                     QStringLiteral("run%1").arg(kill)});
            // A kill timed from the process's start would, on a busy machine, always land before the first write.
            ASSERT_TRUE(writer.waitForReadyRead(30000));
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(5, 60)(random)));
            writer.kill();
            ASSERT_TRUE(writer.waitForFinished());
            const std::optional<qsizetype> records = store.records(folder.path());
            ASSERT_TRUE(records) << "unreadable after kill " << kill;
            if (store.adds) {
                ASSERT_GE(*records, stored) << "lost records at kill " << kill;
            }
            stored = std::max(stored, *records);
        }
        // The disk did fill up: the last writes were refused, and what fitted stayed.
        EXPECT_GT(stored, 0);
    }
}
