#include "platform/FileContents.h"
#include "services/AutoTranscriptionQueueStore.h"
#include "services/PersonStore.h"
#include "services/RecordingIndexStore.h"
#include "services/TranscriptStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// A People catalog, queue or recording index far larger than any Quorvane writes is refused as damaged at once,
// unread, with the store's own message, and left as it is (the queue's set aside at its next save), although
// its content is well-formed JSON that the store would otherwise take.
TEST(StoreFileSize, AStoreFileLargerThanAnyWeWriteIsRefusedAsDamagedUnread)
{
    struct Store {
        const char *fileName;
        QByteArray opening;
        // The store's reading of the file: its error message, or none when it took the file.
        std::function<std::optional<QString>(const QString &folder)> refusal;
    };
    const auto refusal = [](const auto &result) -> std::optional<QString> {
        return result ? std::nullopt : std::optional(result.error().message);
    };
    const Store stores[] = {
        {"People.json", R"({"schemaVersion":1,"people":[])",
         [&](const QString &folder) { return refusal(PersonStore(folder).activePeople(QString())); }},
        {"AutoTranscriptionQueue.json", R"({"isPaused":false,"items":[])",
         [&](const QString &folder) { return refusal(AutoTranscriptionQueueStore(folder).load()); }},
        {"RecordingIndex.json", "{",
         [&](const QString &folder) { return refusal(TranscriptStore(folder).recordingIndex().loadRecordingIndex()); }},
    };
    for (const Store &store : stores) {
        SCOPED_TRACE(store.fileName);
        QTemporaryDir folder;
        const QString path = folder.filePath(QLatin1String(store.fileName));
        const QByteArray contents = store.opening + QByteArray(largestStoreFileSize, ' ') + "}";
        ASSERT_TRUE(writeFileAtomically(path, contents));

        QElapsedTimer reading;
        reading.start();
        const std::optional<QString> message = store.refusal(folder.path());
        EXPECT_LT(reading.elapsed(), 1000);
        ASSERT_TRUE(message);
        if (QLatin1String(store.fileName) == QLatin1String("People.json"))
            EXPECT_EQ(*message, describe(PersonStoreError::corruptCatalog));
        else
            EXPECT_TRUE(message->contains(QStringLiteral("“%1” is damaged").arg(QLatin1String(store.fileName))))
                << message->toStdString();
        EXPECT_EQ(QFile(path).size(), contents.size());
    }

    // The queue's next save keeps the refused file aside, byte for byte.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("AutoTranscriptionQueue.json"));
    const QByteArray contents = R"({"isPaused":false,"items":[])" + QByteArray(largestStoreFileSize, ' ') + "}";
    ASSERT_TRUE(writeFileAtomically(path, contents));
    ASSERT_TRUE(AutoTranscriptionQueueStore(folder.path()).save(AutoTranscriptionQueueSnapshot::empty()));
    const QStringList aside =
        QDir(folder.path()).entryList({QStringLiteral("AutoTranscriptionQueue.unreadable-*.json")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(readFileContents(folder.filePath(aside.first())).value() == contents);
}
