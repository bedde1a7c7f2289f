#pragma once

#include <QWidget>

class QTabWidget;
class RecordingWorkspaceViewModel;

// The settings window: one per process, shown beside the main window and never blocking it. It works on the
// same view model as the main window, so a choice made in either shows in both at once. Closing it only hides
// it, and never ends the application; whatever it started (a download, a scan, the queue) goes on meanwhile.
//
// Its panes, in order: the language and local model, the recording inbox, the automatic transcription queue.
class SettingsWindow final : public QWidget {
    Q_OBJECT

public:
    explicit SettingsWindow(RecordingWorkspaceViewModel &viewModel, QWidget *parent = nullptr);

    QTabWidget &panes() const { return *m_panes; }

private:
    QTabWidget *m_panes;
};
