#pragma once

#include "RecordingListTest.h"
#include "models/RecordingSource.h"

#include <QDateTime>
#include <QString>

class RecordingSourceStore;

// The ground of the tests of watched folders: meeting folders that arrive in a folder the controllers watch,
// a clock the test moves, and passes the test runs one at a time. The loop's own turns come only where a test
// asks for them with a short interval; otherwise an hour lies between them.
class WatchedInboxTest : public RecordingListTest {
protected:
    WatchedInboxTest();
    // Only the controllers the view takes.
    explicit WatchedInboxTest(ViewControllers view);

    // The fixture's collaborators with the loop's interval at an hour.
    WorkspaceCollaborators collaborators();
    void rebuild(WorkspaceCollaborators collaborators);

    RecordingSourceStore sourceStore() const;
    // The folder's record as stored now; a default record when there is none.
    RecordingSource stored(const QString &folder);

    // A meeting folder `name` below `folder` whose files and folder were all last changed at `changed`, as a
    // meeting tool leaves a finished meeting.
    QString arrive(const QString &folder, const QString &name, const QDateTime &changed) const;
    static void touchEverything(const QString &meetingFolder, const QDateTime &changed);

    // Imports the folder and turns its watching on, as the settings window does; what it holds is known.
    void watch(const QString &folder);
    // Moves the clock on by the loop's four seconds and runs one pass to its end.
    void pass();

    // The application's own whisper tool (the stand-in) and a file of the English model, installed before the
    // controllers are built so that they find the model installed.
    void installWhisper();

    const QString inbox = folders.path(QStringLiteral("Inbox"));
};
