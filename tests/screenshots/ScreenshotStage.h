#pragma once

#include "FixtureArchive.h"
#include "app/QuorvaneApp.h"
#include "models/MeetingRecording.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class MainWindow;
class RecordingWorkspaceViewModel;

// How a screen's application is started: its home folder made, before the application exists.
struct ScreenLaunch {
    QString home;
    QuorvaneApp::Environment environment{};
    // Background jobs that go on through the pictures on purpose (a tool that takes its time, a download
    // that stalls): settling waits for every other job, not for these.
    int lastingJobs = 0;
    // What the application relies on while it runs (a server, an environment variable), released only
    // once the application is gone.
    std::vector<std::shared_ptr<void>> keptAlive{};
};

// What a screen's stage works with: the running application over its fixture archive, its main window
// shown, and ways to wait for the workspace's background work.
class ScreenshotStage {
public:
    ScreenshotStage(QuorvaneApp &app, const ScreenLaunch &launch);

    QuorvaneApp &app() const { return m_app; }
    RecordingWorkspaceViewModel &viewModel() const;
    MainWindow &window() const;
    const QString &home() const { return m_home; }

    // The listed recording of the meeting folder of that name; ends the run when none is listed.
    MeetingRecording recording(const QString &folderName) const;
    // Lists the meetings again, as the application does after files were added behind its back.
    void relistMeetings() const;
    // Opens the listed recording of that meeting folder, as a click in the list does, and waits for it.
    void openRecording(const QString &folderName);

    // Runs the event loop until the workspace's background work (but the launch's lasting jobs) has come back
    // and started no more, and the window has drawn what it shows.
    void settle() const;
    // Runs the event loop until the condition holds; ends the run when it does not within the time.
    void waitUntil(const std::function<bool()> &condition, const QString &what, int timeoutMilliseconds = 20000) const;

private:
    QuorvaneApp &m_app;
    QString m_home;
    int m_lastingJobs;
};
