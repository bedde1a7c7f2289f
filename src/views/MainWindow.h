#pragma once

#include <QMainWindow>

#include <qcoro/qcorotask.h>

class RecordingWorkspaceViewModel;

// The main window: the workspace of the one view model. The first time it is shown it starts the
// workspace's own work (the saved-transcript count, the reload of the remembered folders followed by the
// automatic transcription queue, the watch of the watched folders) and opens a recording whose notification
// was clicked before it appeared; later clicks open their recording at once.
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize minimumWindowSize{720, 640};

    explicit MainWindow(RecordingWorkspaceViewModel &viewModel, QWidget *parent = nullptr);

    // Shows or hides the sidebar, as the window's own control does.
    void toggleSidebar();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void startWorkspace();
    QCoro::Task<> loadRecordingSourcesThenStartQueue();
    void openWatchedRecording(const QString &recordingID);

    RecordingWorkspaceViewModel &m_viewModel;
    bool m_didLoadRecordingSources = false;
};
