#include "AutoTranscriptionTest.h"

#include "BackgroundWorkWaiting.h"
#include "EventLoopWaiting.h"
#include "WhisperStandIn.h"
#include "services/AutoTranscriptionQueueStore.h"
#include "workspace/WorkspaceCollaborators.h"

#include <QDir>

RecordingSource AutoTranscriptionTest::transcribingInbox(WhisperModel model, TranscriptionLanguage language) const
{
    RecordingSource source = RecordingSource::forFolder(inbox);
    source.isWatching = true;
    source.importMode = WatchedRootImportMode::addAndTranscribe;
    source.transcriptionModel = model;
    source.transcriptionLanguage = language;
    return source;
}

MeetingRecording AutoTranscriptionTest::meeting(const QString &name) const
{
    // Dated ten minutes before the fixture's clock: at 12:00 the file counts as having arrived at
    // 11:50.
    return parsed(arrive(inbox, name, fixture.now.addSecs(-600)));
}

AutoTranscriptionQueueItem AutoTranscriptionTest::storedItem(const MeetingRecording &recording,
                                                             AutoTranscriptionQueueState state, WhisperModel model,
                                                             TranscriptionLanguage language) const
{
    AutoTranscriptionQueueItem item;
    item.id = QUuid::createUuid();
    item.recordingID = recording.recordingID();
    item.recording = recording;
    item.sourceID = inbox;
    item.model = model;
    item.language = language;
    // Both times are one minute before the fixture's clock, so the item looks created and never
    // updated since.
    item.createdAt = item.updatedAt = fixture.now.addSecs(-60);
    item.state = state;
    return item;
}

void AutoTranscriptionTest::enqueue(const MeetingRecording &recording, const RecordingSource &source)
{
    AutoTranscriptionQueueController &queue = workspace->autoTranscriptionQueue();
    queue.enqueue(recording, source);
    EXPECT_TRUE(waitUntil([&] { return !queue.isAddingRecordings(); }));
    // The runner looks again on a worker before it takes an item; one worker may stay busy with the item's run.
    EXPECT_TRUE(waitForBackgroundWork(1));
}

void AutoTranscriptionTest::relaunchWith(const AutoTranscriptionQueueSnapshot &queue)
{
    // The file must be saved before the rebuild, which reads it. A failed save ends this function
    // alone; the calling test runs on with the old controllers.
    ASSERT_TRUE(AutoTranscriptionQueueStore(fixture.archive).save(queue));
    rebuild(collaborators());
}

QString AutoTranscriptionTest::queueFile() const
{
    return QDir(fixture.archive).filePath(QStringLiteral("AutoTranscriptionQueue.json"));
}

bool AutoTranscriptionTest::waitForOutcome(qsizetype index) const
{
    return waitUntil(
        [&] {
            // Read afresh on each poll, as the snapshot changes meanwhile. The index must exist,
            // because the item is fetched with at().
            const AutoTranscriptionQueueState state = item(index).state;
            return state != AutoTranscriptionQueueState::queued && state != AutoTranscriptionQueueState::inProgress;
        },
        60000);
}

bool AutoTranscriptionTest::waitForHangingTool() const
{
    // Reads the whole log again at each poll, for up to 30 seconds, until the word has been
    // written.
    return waitUntil([&] { return readStandInLog(standIn.logPath).contains(QStringLiteral("running")); }, 30000);
}

void AutoTranscriptionTest::followFirstItemDetails()
{
    const auto follow = [this] {
        const QList<AutoTranscriptionQueueItem> &items = workspace->autoTranscriptionQueue().snapshot().items;
        if (items.isEmpty() || !items.first().statusDetail)
            return;
        // Compared with the last entry alone: details A, A, B, A are recorded as A, B, A.
        const QString &detail = *items.first().statusDetail;
        if (firstItemDetails.isEmpty() || firstItemDetails.last() != detail)
            firstItemDetails.append(detail);
    };
    // The queue controller is both sender and context, so the connection ends with it. After a
    // rebuild this must be called again.
    QObject::connect(&workspace->autoTranscriptionQueue(), &AutoTranscriptionQueueController::snapshotChanged,
                     &workspace->autoTranscriptionQueue(), follow);
}
