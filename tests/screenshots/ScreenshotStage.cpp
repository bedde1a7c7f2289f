/*
 * Drives the running application for the screenshots: finds listed recordings, opens them and runs
 * the event loop until the work behind them is done. Opening and relisting both end in settle(),
 * so a caller goes on with a window that has caught up. A recording that is not listed, or a wait
 * that runs out, prints a line to stderr and ends the process with a failure code, so callers have
 * no error to handle.
 */
#include "ScreenshotStage.h"

#include "BackgroundWorkWaiting.h"
#include "EventLoopWaiting.h"
#include "RecordingImporting.h"
#include "app/QuorvaneApp.h"
#include "views/frame/MainWindow.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <cstdlib>

ScreenshotStage::ScreenshotStage(QuorvaneApp &app, const ScreenLaunch &launch)
    : m_app(app)
    , m_home(launch.home)
    , m_lastingJobs(launch.lastingJobs)
{
}

RecordingWorkspaceViewModel &ScreenshotStage::viewModel() const
{
    return m_app.viewModel();
}

MainWindow &ScreenshotStage::window() const
{
    return m_app.mainWindow();
}

MeetingRecording ScreenshotStage::recording(const QString &folderName) const
{
    const QList<MeetingRecording> &choices = viewModel().recordings().recordingChoices();
    // The first match wins should two listed recordings share a folder name.
    const auto found = std::ranges::find(choices, folderName, &MeetingRecording::folderName);
    if (found == choices.end()) {
        std::fprintf(stderr, "screenshots: \"%s\" is not listed\n", qPrintable(folderName));
        std::exit(EXIT_FAILURE);
    }
    return *found;
}

void ScreenshotStage::relistMeetings() const
{
    QCoro::waitFor(viewModel().recordingImport().loadRememberedRecordingSourcesInBackground(false));
    settle();
}

void ScreenshotStage::openRecording(const QString &folderName)
{
    openRecordingAndWait(viewModel(), recording(folderName));
    settle();
}

void ScreenshotStage::settle() const
{
    if (!waitForBackgroundWork(m_lastingJobs, 60000)) {
        std::fprintf(stderr, "screenshots: gave up waiting for the background work\n");
        std::exit(EXIT_FAILURE);
    }
    // The window is flushed only after the wait, because the results that came back are what it
    // has to draw.
    m_app.mainWindow().flush();
    QCoreApplication::processEvents();
}

void ScreenshotStage::waitUntil(const std::function<bool()> &condition, const QString &what, int timeoutMilliseconds) const
{
    // The leading :: picks the free function; the bare name would find this member instead.
    if (::waitUntil(condition, timeoutMilliseconds))
        return;
    std::fprintf(stderr, "screenshots: gave up waiting for %s\n", qPrintable(what));
    std::exit(EXIT_FAILURE);
}
