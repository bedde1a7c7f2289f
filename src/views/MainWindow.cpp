#include "MainWindow.h"

#include "RecordingWorkspaceViewModel.h"
#include "WatchedRecordingNotificationRouter.h"

#include <QPointer>

MainWindow::MainWindow(RecordingWorkspaceViewModel &viewModel, QWidget *parent)
    : QMainWindow(parent)
    , m_viewModel(viewModel)
{
    setWindowTitle(QStringLiteral("Quorvane"));
    setMinimumSize(minimumWindowSize);
    resize(960, 720);
    connect(&WatchedRecordingNotificationRouter::shared(), &WatchedRecordingNotificationRouter::openWatchedRecording,
            this, &MainWindow::openWatchedRecording);
}

void MainWindow::toggleSidebar()
{
    m_viewModel.setSidebarVisible(!m_viewModel.isSidebarVisible());
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_didLoadRecordingSources)
        startWorkspace();
}

void MainWindow::startWorkspace()
{
    m_didLoadRecordingSources = true;
    m_viewModel.refreshSavedTranscriptCountInBackground();
    loadRecordingSourcesThenStartQueue();
    // The reload restarts the watch again once it has listed the folders; this start does not wait for it.
    m_viewModel.restartRecordingWatchIfNeeded();
    // On a cold start nothing is listed yet: the view model keeps the identifier until a reload lists it.
    if (const std::optional<QString> recordingID = WatchedRecordingNotificationRouter::shared().takePendingRecordingID())
        m_viewModel.openRecordingNotification(*recordingID);
}

QCoro::Task<> MainWindow::loadRecordingSourcesThenStartQueue()
{
    const QPointer self(this);
    const QPointer viewModel(&m_viewModel);
    co_await m_viewModel.loadRememberedRecordingSourcesInBackground(false);
    if (!self || !viewModel)
        co_return;
    m_viewModel.startAutoTranscriptionQueueIfNeeded();
}

void MainWindow::openWatchedRecording(const QString &recordingID)
{
    WatchedRecordingNotificationRouter::shared().takePendingRecordingID();
    m_viewModel.openRecordingNotification(recordingID);
}
