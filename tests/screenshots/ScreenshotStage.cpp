#include "ScreenshotStage.h"

#include "BackgroundWork.h"
#include "EventLoopWaiting.h"
#include "MainWindow.h"
#include "QuorvaneApp.h"
#include "RecordingWorkspaceViewModel.h"

#include <QCoreApplication>
#include <QThreadPool>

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
    const QList<MeetingRecording> &choices = viewModel().recordingChoices();
    const auto found = std::ranges::find(choices, folderName, &MeetingRecording::folderName);
    if (found == choices.end()) {
        std::fprintf(stderr, "screenshots: \"%s\" is not listed\n", qPrintable(folderName));
        std::exit(EXIT_FAILURE);
    }
    return *found;
}

void ScreenshotStage::relistMeetings() const
{
    QCoro::waitFor(viewModel().loadRememberedRecordingSourcesInBackground(false));
    settle();
}

void ScreenshotStage::openRecording(const QString &folderName)
{
    viewModel().selectRecording(recording(folderName));
    settle();
}

void ScreenshotStage::settle() const
{
    const auto activeJobs = [] {
        int active = 0;
        for (const BackgroundPriority priority : {BackgroundPriority::userInitiated, BackgroundPriority::utility})
            active += backgroundThreadPool(priority)->activeThreadCount();
        return active;
    };
    // A flow that resumes may start the next piece of work, so this goes on until a round starts none.
    for (int quietRounds = 0; quietRounds < 3;) {
        const bool busy = activeJobs() > m_lastingJobs;
        if (busy)
            waitUntil([&] { return activeJobs() <= m_lastingJobs; }, QStringLiteral("the background work"), 60000);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        quietRounds = busy ? 0 : quietRounds + 1;
    }
    m_app.mainWindow().flush();
    QCoreApplication::processEvents();
}

void ScreenshotStage::waitUntil(const std::function<bool()> &condition, const QString &what, int timeoutMilliseconds) const
{
    if (::waitUntil(condition, timeoutMilliseconds))
        return;
    std::fprintf(stderr, "screenshots: gave up waiting for %s\n", qPrintable(what));
    std::exit(EXIT_FAILURE);
}
