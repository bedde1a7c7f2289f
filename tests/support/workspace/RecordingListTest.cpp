/*
 * Steers background work and builds controllers for tests of the recording list. HeldWorkers fills
 * a thread pool with blocked tasks so that later work stays queued, while the fixture's helpers
 * build the controllers from its collaborators, start imports and wait for them through the event
 * loop. Failed checks are reported with EXPECT, so a helper still runs to its end and returns
 * something usable.
 */
#include "RecordingListTest.h"

#include "EventLoopWaiting.h"
#include "RecordingImporting.h"
#include "TranscriptBuilders.h"
#include "services/RecordingFolderParser.h"
#include "services/SampleArchiveProvider.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"
#include "workspace/BackgroundWork.h"
#include "workspace/OpeningThreadPool.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"
#include "workspace/WorkspaceCollaborators.h"
#include "workspace/WorkspaceControllers.h"

#include <QCoreApplication>

#include <type_traits>

HeldWorkers::HeldWorkers()
    : HeldWorkers(BackgroundPriority::userInitiated)
{
}

// The count is read from the pool in the initializer list, which works because m_pool is declared
// before m_count.
HeldWorkers::HeldWorkers(BackgroundPriority priority)
    : m_pool(backgroundThreadPool(priority))
    , m_count(m_pool->maxThreadCount())
{
    for (int worker = 0; worker < m_count; ++worker) {
        // Each task reports that it runs and then blocks, so it keeps its thread until release()
        // hands out a permit.
        m_pool->start([this] {
            m_started.release();
            m_released.acquire();
        });
    }
    // With 4 threads, this returns only after 4 tasks have started, and as none of them can end
    // yet, no thread is left. Work already running in the pool has to finish first.
    m_started.acquire(m_count);
}

HeldWorkers::~HeldWorkers()
{
    // The tasks use this object's semaphores, so they must have ended before the members are
    // destroyed.
    release();
}

void HeldWorkers::release()
{
    // The destructor calls this again after a test's own release, and the second call then does
    // nothing.
    if (!m_isHeld)
        return;
    m_isHeld = false;
    m_released.release(m_count);
    // Also waits for work queued behind the held tasks, but what that work posts to the calling
    // thread still needs the event loop.
    m_pool->waitForDone();
}

template <typename Controllers>
RecordingListTestOf<Controllers>::RecordingListTestOf()
    : workspace(makeWorkspace())
{
}

// makeWorkspace() reads m_view and the fixture, so both must stay declared before workspace in the
// class.
template <typename Controllers>
RecordingListTestOf<Controllers>::RecordingListTestOf(ViewControllers view)
    : m_view(std::move(view))
    , workspace(makeWorkspace())
{
}

template <typename Controllers>
RecordingListTestOf<Controllers>::~RecordingListTestOf() = default;

template <typename Controllers>
std::unique_ptr<Controllers> RecordingListTestOf<Controllers>::makeWorkspace()
{
    return makeWorkspace(fixture.collaborators());
}

template <typename Controllers>
std::unique_ptr<Controllers> RecordingListTestOf<Controllers>::makeWorkspace(WorkspaceCollaborators collaborators)
{
    // Only the on-demand controllers can be limited to one view; for the view model this branch is
    // discarded and m_view is not consulted.
    if constexpr (std::is_same_v<Controllers, WorkspaceControllersOnDemand>) {
        if (m_view)
            return fixture.makeControllersFor(m_view, std::move(collaborators));
        return fixture.makeControllers(std::move(collaborators));
    } else
        return std::make_unique<Controllers>(std::move(collaborators));
}

template <typename Controllers>
QDateTime RecordingListTestOf<Controllers>::at(int hour)
{
    // For example, at(9) is 09:00 UTC on 10 February 2026, whatever the time zone of the machine.
    return QDateTime(QDate(2026, 2, 10), QTime(hour, 0), Qt::UTC);
}

template <typename Controllers>
QStringList RecordingListTestOf<Controllers>::folderNames(const QList<MeetingRecording> &recordings)
{
    QStringList names;
    for (const MeetingRecording &recording : recordings)
        names.append(recording.folderName);
    return names;
}

template <typename Controllers>
MeetingRecording RecordingListTestOf<Controllers>::parsed(const QString &meetingFolder)
{
    const Result<QList<MeetingRecording>> recordings = RecordingFolderParser().recordings(meetingFolder);
    EXPECT_TRUE(recordings && recordings->size() == 1) << meetingFolder.toStdString();
    // With two meetings the check above fails but the first is still returned; an error or an
    // empty list gives a default recording.
    return recordings && !recordings->isEmpty() ? recordings->first() : MeetingRecording{};
}

template <typename Controllers>
void RecordingListTestOf<Controllers>::importAndWait(const QString &folder)
{
    workspace->recordingImport().importFolderInBackground(folder);
    EXPECT_TRUE(waitUntil([this] { return !workspace->recordings().isImporting(); })) << folder.toStdString();
    // An import of one meeting opens it.
    EXPECT_TRUE(waitForOpening(*workspace));
    // The list's saved transcripts are looked up on a worker once it changed.
    EXPECT_TRUE(waitUntil([this] { return !workspace->recordings().isLookingUpSavedTranscriptFiles(); }));
}

template <typename Controllers>
void RecordingListTestOf<Controllers>::settle()
{
    // Must not run while HeldWorkers holds this pool: waitForDone() has no time limit here and
    // would block the thread that has to release it.
    QThreadPool *pool = backgroundThreadPool(BackgroundPriority::userInitiated);
    // A flow that resumes may start the next piece of work, so this goes on until a round starts none.
    for (int quietRounds = 0; quietRounds < 3;) {
        pool->waitForDone();
        openingThreadPool()->waitForDone();
        QCoreApplication::processEvents();
        // Asks for three quiet rounds in a row: after quiet, quiet, busy the count goes 1, 2, 0
        // and three more are needed.
        quietRounds = pool->activeThreadCount() + openingThreadPool()->activeThreadCount() == 0 ? quietRounds + 1 : 0;
    }
}

template <typename Controllers>
MeetingRecording RecordingListTestOf<Controllers>::installSample() const
{
    const Result<SampleArchiveProvider::Installation> installation =
        SampleArchiveProvider(fixture.archive).installWithRefreshState();
    // The error is read only when the installation failed, as a successful result has none.
    EXPECT_TRUE(installation) << (installation ? "" : installation.error().message.toStdString());
    return installation ? installation->recording : MeetingRecording{};
}

template <typename Controllers>
void RecordingListTestOf<Controllers>::saveTranscript(const MeetingRecording &recording) const
{
    EXPECT_TRUE(workspace->store().transcripts().persistAssociatedTranscript(transcriptOf(recording.folderPath, recording.folderName),
                                                               recording));
}

// These instantiations match the extern templates in the header; a test class over another
// controllers type needs a line in both places.
template class RecordingListTestOf<WorkspaceControllersOnDemand>;
template class RecordingListTestOf<RecordingWorkspaceViewModel>;
