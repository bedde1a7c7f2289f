/*
 * Runs loops of store operations on one archive folder and counts what went wrong. createPeople
 * and storeRecordingStatuses each stand alone and count refused writes. saveGrowingQueue and
 * loadQueue form a pair that must be given the same folder and count: the saver adds one item per
 * save, and the loader stops when it sees the final size.
 */
#include "StoreWriters.h"

#include "RecordingBuilders.h"
#include "platform/FileContents.h"
#include "services/AutoTranscriptionQueueStore.h"
#include "services/PersonStore.h"
#include "services/RecordingIndexStore.h"
#include "services/TranscriptStore.h"

#include <QDeadlineTimer>
#include <QDir>

#include <chrono>

namespace {

const QDateTime created(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

// Each call draws a new random id, so an item is built once and kept in the snapshot; building it
// again for the next save would store it under another id.
AutoTranscriptionQueueItem queueItem(int number, AutoTranscriptionQueueState state)
{
    const MeetingRecording recording = recordingIn(QStringLiteral("/race/queue/%1").arg(number), {});
    return AutoTranscriptionQueueItem{.id = QUuid::createUuid(), .recordingID = recording.recordingID(),
                                      .recording = recording, .sourceID = QStringLiteral("/race"),
                                      .model = WhisperModel::fastEnglish, .language = TranscriptionLanguage::english,
                                      .createdAt = created, .updatedAt = created, .state = state,
                                      .statusDetail = std::nullopt};
}

} // namespace

int createPeople(const QString &folder, int count, const QString &tag)
{
    int failures = 0;
    for (int number = 1; number <= count; ++number) {
        if (!TranscriptStore(folder).personStore()->create(tag + QStringLiteral(" %1").arg(number), std::nullopt, created))
            ++failures;
    }
    return failures;
}

int storeRecordingStatuses(const QString &folder, int count, const QString &tag)
{
    int failures = 0;
    for (int number = 1; number <= count; ++number) {
        const MeetingRecording recording = recordingIn(QStringLiteral("/race/%1/%2").arg(tag).arg(number), {});
        if (!TranscriptStore(folder).recordingIndex().upsertRecordingIndexEntry(recording, RecordingStatus::notTranscribed, std::nullopt))
            ++failures;
    }
    return failures;
}

// The snapshot holds one item before the loop, so save number n writes n + 1 items: a count of 3
// gives sizes 2, 3 and 4.
int saveGrowingQueue(const QString &folder, int count)
{
    int lost = 0;
    AutoTranscriptionQueueSnapshot snapshot{.isPaused = false,
                                            .items = {queueItem(0, AutoTranscriptionQueueState::inProgress)}};
    for (int number = 1; number <= count; ++number) {
        snapshot.items.append(queueItem(number, AutoTranscriptionQueueState::queued));
        const AutoTranscriptionQueueStore store(folder);
        // A refused save counts once and skips the read-back. Its item stays in the snapshot, so
        // the next save carries it again.
        if (!store.save(snapshot)) {
            ++lost;
            continue;
        }
        // Read as stored: a load would put the item in progress back itself.
        const Result<QJsonObject> stored = readJsonObject(QDir(folder).filePath(QStringLiteral("AutoTranscriptionQueue.json")));
        const Result<AutoTranscriptionQueueSnapshot> readBack =
            stored ? AutoTranscriptionQueueSnapshot::fromJson(*stored) : std::unexpected(stored.error());
        if (!readBack || readBack->items.size() != snapshot.items.size())
            ++lost;
    }
    return lost;
}

int loadQueue(const QString &folder, int count)
{
    // Until the saver's last save is there, so that the loads span all of its saves.
    QDeadlineTimer deadline(std::chrono::seconds(60));
    int failures = 0;
    while (!deadline.hasExpired()) {
        const Result<AutoTranscriptionQueueSnapshot> loaded = AutoTranscriptionQueueStore(folder).load();
        if (!loaded)
            ++failures;
        else if (loaded->items.size() == count + 1)
            return failures;
    }
    // Running out of time adds one, so the result is not 0 even when every load succeeded.
    return failures + 1;
}
