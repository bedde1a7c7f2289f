#pragma once

#include "MeetingFolders.h"
#include "QStringPrinting.h"
#include "WorkspaceFixture.h"
#include "models/MeetingRecording.h"
#include "workspace/WorkspaceControllersOnDemand.h"

#include <QDateTime>
#include <QList>
#include <QSemaphore>
#include <QStringList>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

class RecordingWorkspaceViewModel;

enum class BackgroundPriority;

// Keeps every worker of the pool of one priority (by default the one that runs imports and reloads) busy until
// it is released (at the latest when it goes), so work started meanwhile waits in the queue: a flow is then
// surely still waiting for its worker when the test acts. Work that finishes at once would otherwise let a flow
// run on without waiting.
class HeldWorkers {
public:
    HeldWorkers();
    explicit HeldWorkers(BackgroundPriority priority);
    ~HeldWorkers();
    HeldWorkers(const HeldWorkers &) = delete;
    HeldWorkers &operator=(const HeldWorkers &) = delete;

    void release();

private:
    QThreadPool *m_pool;
    int m_count;
    QSemaphore m_started;
    QSemaphore m_released;
    bool m_isHeld = true;
};

// The ground of the tests of the recording list: controllers over real stores with meeting folders on disk, and
// the steps those tests take again and again. The controllers are the application's, started and awaited: all of
// them, or those of one view for the test of that view; or the window's view model holding them for the tests of
// the window around them.
template <typename Controllers>
class RecordingListTestOf : public ::testing::Test {
protected:
    RecordingListTestOf();
    // Only the controllers the view takes, whenever they are built.
    explicit RecordingListTestOf(ViewControllers view);
    ~RecordingListTestOf() override;

    // A time on one fixed day, for folder dates that order the list.
    static QDateTime at(int hour);
    static QStringList folderNames(const QList<MeetingRecording> &recordings);

    // The one meeting of a meeting folder, as the parser reads it.
    static MeetingRecording parsed(const QString &meetingFolder);

    // Controllers built anew over the fixture's folders, as the next launch builds them.
    std::unique_ptr<Controllers> makeWorkspace();
    std::unique_ptr<Controllers> makeWorkspace(WorkspaceCollaborators collaborators);

    // Starts the import and runs the event loop until it has ended.
    void importAndWait(const QString &folder);
    // Runs the event loop until the controllers' background work has come back and started no more.
    static void settle();

    // Installs the included sample from the resources beside the test program, as opening it would.
    MeetingRecording installSample() const;
    // Saves a transcript for the recording, as a transcription would.
    void saveTranscript(const MeetingRecording &recording) const;

    WorkspaceFixture fixture;
    MeetingFolders folders;

private:
    ViewControllers m_view;

protected:
    std::unique_ptr<Controllers> workspace;
};

using RecordingListTest = RecordingListTestOf<WorkspaceControllersOnDemand>;
using WholeWorkspaceListTest = RecordingListTestOf<RecordingWorkspaceViewModel>;

extern template class RecordingListTestOf<WorkspaceControllersOnDemand>;
extern template class RecordingListTestOf<RecordingWorkspaceViewModel>;
