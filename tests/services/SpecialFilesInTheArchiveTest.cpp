#include "QStringPrinting.h"
#include "RecordingBuilders.h"
#include "SpecialFiles.h"
#include "TranscriptBuilders.h"
#include "platform/ApplicationSettingsFile.h"
#include "services/ArchiveHealthInspector.h"
#include "services/AutoTranscriptionQueueStore.h"
#include "services/PersonStore.h"
#include "services/RecordingIndexStore.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptSearch.h"
#include "services/TranscriptStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An archive holding one readable transcript, whose words are searched for.
class SpecialFilesInTheArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        TranscriptDocument budget = transcriptOf(root.filePath(QStringLiteral("Meetings/Budget")), QStringLiteral("Budget"));
        budget.body = QStringLiteral("[00:00] Speaker 1\nThe budget is approved.");
        ASSERT_TRUE(store.transcripts().save(budget));
        ASSERT_TRUE(QDir().mkpath(transcriptsFolder()));
    }

    QString transcriptsFolder() const { return QDir(archive).filePath(QStringLiteral("Transcripts")); }

    // What a search, the count and the health inspection make of the archive, each asked at once.
    void expectTheReadableTranscriptFound(const TranscriptStore &asked) const
    {
        const Result<QList<TranscriptSearchResult>> hits = asked.search().searchTranscripts(QStringLiteral("budget"), std::nullopt);
        ASSERT_TRUE(hits) << hits.error().message.toStdString();
        ASSERT_EQ(hits->size(), 1);
        EXPECT_EQ(hits->first().title, QStringLiteral("Budget"));
        EXPECT_EQ(asked.search().savedTranscriptCount().value_or(-1), 1);
    }

    QTemporaryDir root;
    QString archive = root.filePath(QStringLiteral("Quorvane"));
    TranscriptStore store{archive};
};

// Which kind stands at a path now, by the entry's own flags.
mode_t entryType(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}

// Whatever stands at the path goes, a folder with what it holds.
void removeEntry(const QString &path)
{
    if (entryType(path) == S_IFDIR)
        QDir(path).removeRecursively();
    else
        ::unlink(QFile::encodeName(path).constData());
}

} // namespace

// A transcript file that is no file (or none to hold) is passed over: the rest of the archive is searched and
// counted, the search's pass over unreadable files and Archive Health name each one, saying what stands there,
// and nothing waits on a pipe or reads a device or a file larger than memory.
TEST_F(SpecialFilesInTheArchive, TranscriptsThatAreNoFilesArePassedOverAndNamed)
{
    std::vector<std::unique_ptr<SpecialFileAt>> made;
    QStringList named;
    for (qsizetype number = 0; number < specialFileCases().size(); ++number) {
        const SpecialFileCase &special = specialFileCases().at(number);
        const QString name = QStringLiteral("Special-%1.quorvane.json").arg(number);
        made.push_back(std::make_unique<SpecialFileAt>(special.kind, QDir(transcriptsFolder()).filePath(name)));
        ASSERT_TRUE(made.back()->isMade()) << special.name;
        named.append(name);
    }

    QElapsedTimer asking;
    asking.start();
    expectTheReadableTranscriptFound(store);
    const QStringList unreadablePaths = store.search().unreadableTranscriptURLs().value();
    QStringList unreadable;
    for (const QString &path : unreadablePaths)
        unreadable.append(QFileInfo(path).fileName());
    unreadable.sort();
    EXPECT_EQ(unreadable, named);

    const ArchiveHealthSnapshot health =
        ArchiveHealthInspector(archive, {}, QDir(archive).filePath(QStringLiteral("DiarizationModels"))).inspect().value();
    EXPECT_LT(asking.elapsed(), 10000);
    ASSERT_EQ(health.items.size(), named.size() + 1);
    for (qsizetype number = 0; number < specialFileCases().size(); ++number) {
        const SpecialFileCase &special = specialFileCases().at(number);
        SCOPED_TRACE(special.name);
        const QString name = QStringLiteral("Special-%1.quorvane.json").arg(number);
        const auto item = std::ranges::find_if(health.items, [&](const ArchiveHealthItem &found) {
            return QFileInfo(found.transcriptRecordURL).fileName() == name;
        });
        ASSERT_NE(item, health.items.end());
        EXPECT_EQ(item->transcriptHealth, ArchiveTranscriptHealth::invalid);
        const QString explanation = item->invalidExplanation.value_or(QString());
        if (special.namedAs.isEmpty()) {
            // A link to nothing was no file to refuse: only the store's own words.
            EXPECT_EQ(explanation, QStringLiteral("Quorvane could not read this transcript record. It was left unchanged. "
                                                  "Reveal the record in the file manager to inspect it or restore it "
                                                  "from a backup."));
            continue;
        }
        EXPECT_TRUE(explanation.startsWith(QStringLiteral("Quorvane could not read this transcript record. “%1” ").arg(name)))
            << explanation.toStdString();
        EXPECT_TRUE(explanation.endsWith(special.namedAs + QStringLiteral(" It was left unchanged. Reveal the record in "
                                                                          "the file manager to inspect it or restore it "
                                                                          "from a backup.")))
            << explanation.toStdString();
    }
}

// Opening a recording whose transcript file is no file says what stands there and where, and leaves it as it is;
// one larger than memory is refused by its size, unread. A link to nothing is no transcript.
TEST_F(SpecialFilesInTheArchive, ARecordingsTranscriptThatIsNoFileIsReportedAndLeftAsItIs)
{
    for (const SpecialFileCase &special : specialFileCases()) {
        SCOPED_TRACE(special.name);
        const MeetingRecording recording = recordingIn(root.filePath(QStringLiteral("Meetings/%1").arg(int(special.kind))), {});
        const QString name = QStringLiteral("Recording-%1.quorvane.json").arg(recording.recordingID());
        const QString path = QDir(transcriptsFolder()).filePath(name);
        const SpecialFileAt made(special.kind, path);
        ASSERT_TRUE(made.isMade());
        const mode_t type = entryType(path);

        QElapsedTimer opening;
        opening.start();
        const auto read = store.transcripts().read(recording, TranscriptFileStore::largestOpenedTranscriptSize);
        const auto loaded = store.transcripts().load(recording);
        EXPECT_LT(opening.elapsed(), 1000);
        EXPECT_EQ(entryType(path), type);
        if (special.kind == SpecialFile::danglingLink) {
            EXPECT_TRUE(read && !*read);
            EXPECT_TRUE(loaded && !*loaded);
            continue;
        }
        ASSERT_FALSE(read);
        ASSERT_FALSE(loaded);
        if (special.kind == SpecialFile::sparseLargerThanMemory) {
            EXPECT_TRUE(read.error().message.startsWith(QStringLiteral("The saved transcript is ")));
            EXPECT_TRUE(read.error().message.contains(QStringLiteral("Quorvane can open for editing, so it was not opened.")));
            EXPECT_TRUE(loaded.error().message.startsWith(QStringLiteral("The saved transcript of “%1” is damaged (“%2” is damaged: ")
                                                                  .arg(recording.folderName, name)))
                << loaded.error().message.toStdString();
            continue;
        }
        const QString expected = QStringLiteral("The saved transcript of “%1” could not be read: “%2” %3 It was left "
                                                "unchanged. Remove it or put the transcript file in its place, and the "
                                                "recording reads it again when it is next opened. It is at “%4”.")
                                     .arg(recording.folderName, name, special.namedAs, path);
        EXPECT_EQ(read.error().message, expected);
        EXPECT_EQ(loaded.error().message, expected);
    }
}

// The People catalog, the recording index and the queue file refuse what is no file at once, each as its store
// refuses a damaged file; the search index's own files are rebuilt from the transcripts instead. A link to nothing
// is no file: the store starts empty.
TEST_F(SpecialFilesInTheArchive, StoreFilesThatAreNoFilesAreRefusedAtOnce)
{
    const auto refusal = [](const auto &result) -> std::optional<QString> {
        return result ? std::nullopt : std::optional(result.error().message);
    };
    const struct {
        const char *fileName;
        std::function<std::optional<QString>(const QString &archive)> read;
    } stores[] = {
        {"People.json", [&](const QString &folder) { return refusal(PersonStore(folder).activePeople(QString())); }},
        {"RecordingIndex.json",
         [&](const QString &folder) { return refusal(TranscriptStore(folder).recordingIndex().loadRecordingIndex()); }},
        {"AutoTranscriptionQueue.json",
         [&](const QString &folder) { return refusal(AutoTranscriptionQueueStore(folder).load()); }},
    };
    for (const auto &stored : stores) {
        for (const SpecialFileCase &special : specialFileCases()) {
            SCOPED_TRACE(std::string(stored.fileName) + ", " + special.name);
            const QString path = QDir(archive).filePath(QLatin1String(stored.fileName));
            std::optional<QString> message;
            {
                const SpecialFileAt made(special.kind, path);
                ASSERT_TRUE(made.isMade());
                QElapsedTimer reading;
                reading.start();
                message = stored.read(archive);
                EXPECT_LT(reading.elapsed(), 1000);
            }
            removeEntry(path);
            if (special.namedAs.isEmpty()) {
                EXPECT_EQ(message, std::nullopt);
            } else if (QLatin1String(stored.fileName) == QLatin1String("People.json")) {
                EXPECT_EQ(message, describe(PersonStoreError::corruptCatalog));
            } else {
                ASSERT_TRUE(message);
                EXPECT_TRUE(message->endsWith(special.namedAs)) << message->toStdString();
            }
        }
    }

    for (const char *indexFile : {"TranscriptSearchIndex.json", "TranscriptSearchIndex.grams"}) {
        for (const SpecialFileCase &special : specialFileCases()) {
            SCOPED_TRACE(std::string(indexFile) + ", " + special.name);
            const QString path = QDir(archive).filePath(QLatin1String(indexFile));
            removeEntry(path);
            const SpecialFileAt made(special.kind, path);
            ASSERT_TRUE(made.isMade());
            QElapsedTimer searching;
            searching.start();
            // A later start, whose index reads its files afresh.
            expectTheReadableTranscriptFound(TranscriptStore(archive));
            EXPECT_LT(searching.elapsed(), 5000);
        }
    }
}

// A settings file that is no file (or one larger than memory, whose end is no line QSettings wrote) is kept aside
// at once, as a damaged one is, and the application starts with fresh settings in a file of its own.
TEST(SpecialSettingsFile, IsKeptAsideAtOnceAndFreshSettingsBegin)
{
    QTemporaryDir freshFolder;
    const QString freshPath = freshFolder.filePath(QStringLiteral("Quorvane.conf"));
    EXPECT_FALSE(prepareApplicationSettingsFile({}, freshPath));
    const auto bytesOf = [](const QString &file) {
        QFile opened(file);
        return opened.open(QIODevice::ReadOnly) ? opened.readAll() : QByteArray();
    };
    const QByteArray freshSettings = bytesOf(freshPath);
    ASSERT_FALSE(freshSettings.isEmpty());
    for (const SpecialFileCase &special : specialFileCases()) {
        if (special.kind == SpecialFile::danglingLink)
            continue;
        SCOPED_TRACE(special.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Quorvane/Quorvane.conf"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        const SpecialFileAt made(special.kind, path);
        ASSERT_TRUE(made.isMade());

        QElapsedTimer preparing;
        preparing.start();
        const std::optional<QString> notice = prepareApplicationSettingsFile({}, path);
        EXPECT_LT(preparing.elapsed(), 1000);
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->startsWith(QStringLiteral("The settings file was damaged, so Quorvane started with fresh settings.")))
            << notice->toStdString();
        EXPECT_EQ(entryType(path), mode_t(S_IFREG));
        EXPECT_EQ(bytesOf(path), freshSettings);
    }
}
