#include "ScreenshotStage.h"

#include "BackgroundWork.h"
#include "EventLoopWaiting.h"
#include "MainWindow.h"
#include "QuorvaneApp.h"
#include "RecordingWorkspaceViewModel.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

ScreenshotStage::ScreenshotStage(QuorvaneApp &app, QString home)
    : m_app(app)
    , m_home(std::move(home))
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

void ScreenshotStage::openRecording(const QString &folderName)
{
    viewModel().selectRecording(recording(folderName));
    settle();
}

void ScreenshotStage::settle() const
{
    // A flow that resumes may start the next piece of work, so this goes on until a round starts none.
    for (int quietRounds = 0; quietRounds < 3;) {
        bool busy = false;
        for (const BackgroundPriority priority : {BackgroundPriority::userInitiated, BackgroundPriority::utility}) {
            QThreadPool *pool = backgroundThreadPool(priority);
            busy = busy || pool->activeThreadCount() > 0;
            pool->waitForDone(5000);
        }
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
