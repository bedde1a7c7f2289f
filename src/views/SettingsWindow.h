#pragma once

#include <QWidget>

class RecordingWorkspaceViewModel;

// The settings window: one per process, shown beside the main window and never blocking it. It works on the
// same view model as the main window, so a choice made in either shows in both at once. Closing it only hides
// it, and never ends the application.
class SettingsWindow final : public QWidget {
    Q_OBJECT

public:
    explicit SettingsWindow(RecordingWorkspaceViewModel &viewModel, QWidget *parent = nullptr);

private:
    RecordingWorkspaceViewModel &m_viewModel;
};
