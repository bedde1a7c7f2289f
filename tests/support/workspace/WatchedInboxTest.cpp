/*
 * Builds a workspace whose watch loop stays quiet for an hour, so that scans happen when a test
 * calls for them. A test usually watches a folder, lets a meeting arrive in it, and then runs a
 * pass, which moves the fixture's clock before it scans. Stored sources are read through a new
 * store over the same settings, and so show what was really written.
 */
#include "WatchedInboxTest.h"

#include "EventLoopWaiting.h"
#include "TranscriptBuilders.h"
#include "services/RecordingSourceStore.h"
#include "workspace/AutoTranscriptionQueueController.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingWatchController.h"
#include "workspace/WorkspaceCollaborators.h"

#include <QDirIterator>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>

WatchedInboxTest::WatchedInboxTest()
    : WatchedInboxTest(nullptr)
{
}

WatchedInboxTest::WatchedInboxTest(ViewControllers view)
    : RecordingListTest(std::move(view))
{
    // The base has set up its part by now; this replaces its workspace with one that has the long
    // interval.
    rebuild(collaborators());
}

WorkspaceCollaborators WatchedInboxTest::collaborators()
{
    WorkspaceCollaborators collaborators = fixture.collaborators();
    collaborators.watchInterval = std::chrono::hours(1);
    return collaborators;
}

void WatchedInboxTest::rebuild(WorkspaceCollaborators collaborators)
{
    // The old workspace goes first, so that two never run over the same folders and settings.
    workspace.reset();
    workspace = makeWorkspace(std::move(collaborators));
}

RecordingSourceStore WatchedInboxTest::sourceStore() const
{
    return RecordingSourceStore(fixture.whisper.settings);
}

RecordingSource WatchedInboxTest::stored(const QString &folder)
{
    const QList<RecordingSource> sources = sourceStore().sources();
    const auto found = std::ranges::find(sources, folder, &RecordingSource::path);
    // A path must match exactly; it is compared as stored.
    return found != sources.end() ? *found : RecordingSource{};
}

QString WatchedInboxTest::arrive(const QString &folder, const QString &name, const QDateTime &changed) const
{
    // The folder helper takes paths below its root: an inbox at root/Inbox and the name Weekly
    // give Inbox/Weekly.
    const QString relativeFolder = QDir(folders.path(QString())).relativeFilePath(folder);
    const QString meeting = folders.meeting(QDir(relativeFolder).filePath(name), changed);
    touchEverything(meeting, changed);
    return meeting;
}

void WatchedInboxTest::touchEverything(const QString &meetingFolder, const QDateTime &changed)
{
    // Hidden files and subfolders are included, since one file with a fresh time would make the
    // meeting look unfinished.
    QDirIterator files(meetingFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        EXPECT_TRUE(setModificationTime(files.next(), changed));
    EXPECT_TRUE(setModificationTime(meetingFolder, changed));
}

void WatchedInboxTest::watch(const QString &folder)
{
    importAndWait(folder);
    QCoro::waitFor(workspace->recordingImport().setWatching(true, folder));
    // The fatal check leaves only this function; the calling test still runs on.
    ASSERT_TRUE(stored(folder).isWatching) << folder.toStdString();
}

void WatchedInboxTest::pass()
{
    // The clock moves before the scan, so each pass sees a later time than the one before.
    fixture.now = fixture.now.addSecs(4);
    QCoro::waitFor(workspace->watching().scanWatchedRecordingSourcesNow());
    // The queue takes the meetings the pass found in once it has looked for their saved transcripts.
    EXPECT_TRUE(waitUntil([&] { return !workspace->autoTranscriptionQueue().isAddingRecordings(); }));
}

void WatchedInboxTest::installWhisper()
{
    fixture.whisper.installTool(QStringLiteral("Whisper/bin/whisper-cli"));
    // This only writes files; a workspace that is already built needs a rebuild to start with
    // them.
    fixture.whisper.writeModel(QDir(fixture.whisper.modelsFolder()).filePath(fileName(WhisperModel::fastEnglish)));
}
