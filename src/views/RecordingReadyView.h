#pragma once

#include <QWidget>

class RecordingWorkspaceViewModel;

// The summary of an open recording that has no transcript yet, with the ways to make one.
class RecordingReadyView final : public QWidget {
    Q_OBJECT

public:
    explicit RecordingReadyView(RecordingWorkspaceViewModel &viewModel, QWidget *parent = nullptr);

private:
    RecordingWorkspaceViewModel &m_viewModel;
};
